// The voice of the programmer channels: per-programmer lines, gauge states, status texts and the progress
// notices the units send by themselves.
#include <string>

#include "link/frame_codec.h"
#include "link/report_texts.h"
#include "operations/operations_engine.h"
#include "text/hex_text.h"

namespace tamselgp::operations {
namespace {

constexpr std::uint8_t kCompletionStage = static_cast<std::uint8_t>(link::NoticeStage::ChipCompleted);

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace

void OperationsEngine::ChannelLine(std::string_view text, int channel) {
  std::string line = "编程器 " + std::to_string(channel + 1) + " : ";
  line += text;
  reporter_.AppendInfo(line);
}

void OperationsEngine::BeginOperation(int value, bool blockProgress, int channel) {
  link::ProgrammerChannel& ch = Channel(channel);
  ch.BlockCounter = 0;
  ch.Busy = 1;
  sequenceSettled_.at(channel) = false;
  ch.ReplyWatchdog = link::kWatchdogOnStart;
  ch.TimedProgress = blockProgress ? 0 : 1;
  ch.BlockTotal = blockProgress ? static_cast<std::uint16_t>(value) : Chip().MainFlashKB;
  reporter_.SetGaugeMaximum(ch.Gauge, value);
  reporter_.SetGaugeProgress(ch.Gauge, blockProgress ? 4 : value / 50);
  reporter_.SetGaugeColour(ch.Gauge, GaugeColour::Blue);
}

void OperationsEngine::EndOperation(int channel, bool failed) {
  link::ProgrammerChannel& ch = Channel(channel);
  ch.Busy = 0;
  reporter_.SetGaugeColour(ch.Gauge, failed ? GaugeColour::Red : GaugeColour::Blue);
  reporter_.SetGaugeProgress(ch.Gauge, reporter_.GaugeMaximum(ch.Gauge));
  ch.PendingCommand = link::PendingCode::Idle;
}

void OperationsEngine::ReportStatus(std::uint8_t code, int channel) {
  ChannelLine(link::StatusText(code), channel);
}

void OperationsEngine::HandleProgressNotice(std::span<const std::uint8_t> notice, int channel) {
  if (!link::NoticeBalanced(notice)) return;
  link::ProgrammerChannel& ch = Channel(channel);
  const std::uint8_t stage = notice[1];
  if (stage == kCompletionStage) {
    std::string line = "Progrmming Completed : ";
    const std::uint8_t result = notice[2];
    if (result == link::kNoticeResultSuccess) {
      line += "Successed !";
      ++ch.OkCount;
      reporter_.SetGaugeColour(ch.Gauge, GaugeColour::Blue);
    } else {
      ++ch.NgCount;
      reporter_.SetGaugeColour(ch.Gauge, GaugeColour::Red);
      line += "Failed : Error=0x" + text::HexText(result, 2) + "!";
    }
    ChannelLine(line, channel);
    ChannelLine("OK=" + std::to_string(ch.OkCount) + ", NG=" + std::to_string(ch.NgCount) + ".", channel);
    reporter_.SetGaugeProgress(ch.Gauge, reporter_.GaugeMaximum(ch.Gauge));
    return;
  }
  const link::NoticeStageAction* action = link::FindNoticeStage(stage);
  if (action == nullptr) return;
  const std::uint16_t value = Word(notice, 3);
  if (action->followsProgress) {
    reporter_.SetGaugeMaximum(ch.Gauge, Word(notice, 5));
    reporter_.SetGaugeProgress(ch.Gauge, value + 2);
  } else {
    reporter_.SetGaugeMaximum(ch.Gauge, 100);
    reporter_.SetGaugeProgress(ch.Gauge, action->position);
  }
  if (action->blue) reporter_.SetGaugeColour(ch.Gauge, GaugeColour::Blue);
  if (!action->lineOnlyAtStart || value == 0) ChannelLine(action->text, channel);
}

}  // namespace tamselgp::operations

namespace tamselgp::operations {

void OperationsEngine::SetGaugeProgress(int channel, int position) {
  reporter_.SetGaugeProgress(Channel(channel).Gauge, position);
}

void OperationsEngine::FillGauge(int channel) {
  const int gauge = Channel(channel).Gauge;
  reporter_.SetGaugeProgress(gauge, reporter_.GaugeMaximum(gauge));
}

}  // namespace tamselgp::operations
