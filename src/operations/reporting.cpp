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
  lastLine_.at(channel) = text;
  reporter_.AppendInfo(line);
}

void OperationsEngine::FailureLine(std::string_view text, int channel) {
  std::string& lines = failureLines_.at(channel);
  if (!lines.empty()) lines += "; ";
  lines += text;
  ChannelLine(text, channel);
}

namespace {

/// The first steps that may restart a busy channel; every other command skips busy channels, and the steps
/// that follow the first one begin while the channel is busy.
bool RestartsChannel(link::PendingCode pending) {
  return pending == link::PendingCode::DownloadConfig || pending == link::PendingCode::FirmwareUpgrade;
}

std::string RestartReason(link::PendingCode pending) {
  return std::string(pending == link::PendingCode::FirmwareUpgrade ? "a firmware upgrade" : "a download") +
         " restarted the channel before the operation ended";
}

}  // namespace

void OperationsEngine::BeginOperation(int value, bool blockProgress, int channel) {
  link::ProgrammerChannel& ch = Channel(channel);
  const bool newOperation = !ch.Busy || outcomeTold_.at(channel) || RestartsChannel(ch.PendingCommand);
  if (newOperation) {
    // The operation a download or an upgrade cuts short still ends once, as failed, so the record never
    // loses it and never counts it good.
    if (ch.Busy && !outcomeTold_.at(channel)) {
      TellOutcome(channel, OperationResult::Failed, RestartReason(ch.PendingCommand));
    }
    operationKind_.at(channel) = KindOfOperation(ch.PendingCommand, ch.AutoSequence == 1);
    outcomeTold_.at(channel) = false;
    lastLine_.at(channel).clear();
    failureLines_.at(channel).clear();
  }
  ch.BlockCounter = 0;
  ch.Busy = 1;
  sequenceSettled_.at(channel) = false;
  LoadStepBudget(channel);
  ch.TimedProgress = blockProgress ? 0 : 1;
  ch.BlockTotal = blockProgress ? static_cast<std::uint16_t>(value) : Chip().MainFlashKB;
  reporter_.SetGaugeMaximum(ch.Gauge, value);
  reporter_.SetGaugeProgress(ch.Gauge, blockProgress ? 4 : value / 50);
  reporter_.SetGaugeColour(ch.Gauge, GaugeColour::Blue);
  if (newOperation) reporter_.OperationBegan(channel, operationKind_.at(channel));
}

void OperationsEngine::EndOperation(int channel, bool failed) {
  EndOperation(channel, failed ? OperationResult::Failed : OperationResult::Passed);
}

void OperationsEngine::EndOperation(int channel, OperationResult result) {
  link::ProgrammerChannel& ch = Channel(channel);
  const bool running = ch.Busy != 0;
  const bool failed = result != OperationResult::Passed;
  ch.Busy = 0;
  ch.PendingCommand = link::PendingCode::Idle;
  sequenceSettled_.at(channel) = false;
  // A late reply (behind a damaged frame, or after a time-out) ends an idle channel again. It may turn a
  // gauge red, never blue: the operation was already reported failed, and a blue gauge would show it good.
  if (!running && !failed) return;
  ShowEnded(ch.Gauge, failed);
  if (running) TellOutcome(channel, result, failed ? FailureText(channel) : std::string());
}

void OperationsEngine::ShowEnded(int gauge, bool failed) {
  reporter_.SetGaugeColour(gauge, failed ? GaugeColour::Red : GaugeColour::Blue);
  reporter_.SetGaugeProgress(gauge, reporter_.GaugeMaximum(gauge));
}

void OperationsEngine::AbandonOperation(int channel, std::string_view reason, Abandon shown) {
  if (!Channel(channel).Busy || outcomeTold_.at(channel)) return;
  if (shown == Abandon::Shown) {
    ChannelLine("Operation failed: " + std::string(reason) + "!", channel);
    ShowEnded(Channel(channel).Gauge, true);
  }
  TellOutcome(channel, OperationResult::Failed, std::string(reason));
}

void OperationsEngine::TellOutcome(int channel, OperationResult result, std::string failure) {
  if (outcomeTold_.at(channel)) return;
  outcomeTold_.at(channel) = true;
  SettleRead(channel, result);
  reporter_.OperationEnded(channel, {operationKind_.at(channel), result, std::move(failure)});
}

std::string OperationsEngine::FailureText(int channel) const {
  const std::string& lines = failureLines_.at(channel);
  return lines.empty() ? lastLine_.at(channel) : lines;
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
