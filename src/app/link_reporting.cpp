// The voice of the programmer channels: per-programmer lines, gauge states, status texts and the progress
// notices the units send by themselves.
#include "app/station.h"
#include "link/frame_codec.h"
#include "link/report_texts.h"
#include "platform/hex_text.h"

namespace tamselgp::app {
namespace {

// This stage byte marks a finished chip and is handled before the stage table is searched.
constexpr std::uint8_t kCompletionStage = static_cast<std::uint8_t>(link::NoticeStage::ChipCompleted);

// Reads a little-endian 16-bit word, so bytes 0x34, 0x12 give 0x1234. offset and offset + 1 must
// both lie inside bytes.
std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace

// Channels are shown one-based: channel 0 is written as "编程器 1".
void Station::ChannelLine(std::string_view text, int channel) {
  std::string line = "编程器 " + std::to_string(channel + 1) + " : ";
  line += text;
  AppendInfo(line);
}

// With blockProgress, value is the block total and the gauge starts at 4. Otherwise progress is
// timed, the total is the main flash size in KB, and the gauge starts at value / 50, so 1000
// starts it at 20.
void Station::BeginOperation(int value, bool blockProgress, int channel) {
  link::ProgrammerChannel& ch = Channel(channel);
  ch.BlockCounter = 0;
  ch.Busy = 1;
  ch.ReplyWatchdog = 500;
  ch.TimedProgress = blockProgress ? 0 : 1;
  ch.BlockTotal = blockProgress ? static_cast<std::uint16_t>(value) : Chip.MainFlashKB;
  Window.SetGaugeMaximum(ch.Gauge, value);
  Window.SetGaugeProgress(ch.Gauge, blockProgress ? 4 : value / 50);
  Window.SetGaugeColour(ch.Gauge, GaugeColour::Blue);
}

// The gauge is filled to its maximum either way, so only the red colour tells a failure.
// PendingCommand returns to idle.
void Station::EndOperation(int channel, bool failed) {
  link::ProgrammerChannel& ch = Channel(channel);
  ch.Busy = 0;
  Window.SetGaugeColour(ch.Gauge, failed ? GaugeColour::Red : GaugeColour::Blue);
  Window.SetGaugeProgress(ch.Gauge, Window.Gauge(ch.Gauge).maximum);
  ch.PendingCommand = link::kPendingIdle;
}

void Station::ReportStatus(std::uint8_t code, int channel) {
  ChannelLine(link::StatusText(code), channel);
}

// Notices failing the balance check are dropped without a word. Byte 1 is the stage. A completion
// notice carries its result in byte 2, and other stages carry 16-bit words at bytes 3 and 5.
void Station::HandleProgressNotice(std::span<const std::uint8_t> notice, int channel) {
  if (!link::NoticeBalanced(notice)) return;
  link::ProgrammerChannel& ch = Channel(channel);
  const std::uint8_t stage = notice[1];
  if (stage == kCompletionStage) {
    std::string line = "Progrmming Completed : ";
    const std::uint8_t result = notice[2];
    if (result == link::kNoticeResultSuccess) {
      line += "Successed !";
      ++ch.OkCount;
      Window.SetGaugeColour(ch.Gauge, GaugeColour::Blue);
    } else {
      ++ch.NgCount;
      Window.SetGaugeColour(ch.Gauge, GaugeColour::Red);
      line += "Failed : Error=0x" + platform::HexText(result, 2) + "!";
    }
    ChannelLine(line, channel);
    ChannelLine("OK=" + std::to_string(ch.OkCount) + ", NG=" + std::to_string(ch.NgCount) + ".", channel);
    Window.SetGaugeProgress(ch.Gauge, Window.Gauge(ch.Gauge).maximum);
    return;
  }
  const link::NoticeStageAction* action = link::FindNoticeStage(stage);
  if (action == nullptr) return;
  // A progress-following stage takes its gauge maximum from the word at 5 and shows value + 2.
  // Other stages place a fixed position on a 0..100 scale.
  const std::uint16_t value = Word(notice, 3);
  if (action->followsProgress) {
    Window.SetGaugeMaximum(ch.Gauge, Word(notice, 5));
    Window.SetGaugeProgress(ch.Gauge, value + 2);
  } else {
    Window.SetGaugeMaximum(ch.Gauge, 100);
    Window.SetGaugeProgress(ch.Gauge, action->position);
  }
  if (action->blue) Window.SetGaugeColour(ch.Gauge, GaugeColour::Blue);
  // Stages marked lineOnlyAtStart log their text only when value is 0, so repeated notices of that
  // stage add a single line.
  if (!action->lineOnlyAtStart || value == 0) ChannelLine(action->text, channel);
}

}  // namespace tamselgp::app
