// The voice of the programmer channels: per-programmer lines, gauge states, status texts and the progress
// notices the units send by themselves.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "link/frame_codec.h"
#include "link/report_texts.h"
#include "operations/engine_core.h"
#include "text/hex_text.h"

namespace tamselgp::operations {
namespace {

constexpr std::uint8_t kCompletionStage = static_cast<std::uint8_t>(link::NoticeStage::ChipCompleted);

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace

void EngineCore::ChannelLine(std::string_view text, int channel) {
  std::string line = "编程器 " + std::to_string(channel + 1) + " : ";
  line += text;
  Channel(channel).LastLine = text;
  reporter_.AppendInfo(line);
}

void EngineCore::FailureLine(std::string_view text, int channel) {
  std::string& lines = Channel(channel).FailureLines;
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

void EngineCore::BeginOperation(int value, bool blockProgress, int channel) {
  ChannelRecord& ch = Channel(channel);
  // A pass still waiting for its quiet moment is told before anything new begins; a download's restart
  // request would cut into the new operation and is left out.
  if (ch.ConfirmTicks > 0) ConfirmPass(channel, false);
  const bool newOperation = !ch.Busy || ch.OutcomeTold || RestartsChannel(ch.PendingCommand);
  if (newOperation) {
    // The operation a download or an upgrade cuts short still ends once, as failed, so the record never
    // loses it and never counts it good.
    if (ch.Busy && !ch.OutcomeTold) {
      TellOutcome(channel, OperationResult::Failed, RestartReason(ch.PendingCommand));
    }
    ch.Kind = KindOfOperation(ch.PendingCommand, ch.AutoSequence == 1);
    ch.OutcomeTold = false;
    ch.LastLine.clear();
    ch.FailureLines.clear();
    ch.Verdict.reset();
    ch.VerdictCounted = false;
    ch.EarlyCompletion.reset();
  }
  ch.TicksSinceReply = 0;
  ch.LongestReplyGap = 0;
  ch.BlockCounter = 0;
  ch.Busy = 1;
  ch.SequenceSettled = false;
  LoadStepBudget(channel);
  ch.TimedProgress = blockProgress ? 0 : 1;
  ch.BlockTotal = blockProgress ? static_cast<std::uint16_t>(value) : Chip().MainFlashKB;
  SetGaugeMaximum(channel, value);
  SetGaugeProgress(channel, blockProgress ? 4 : value / 50);
  SetGaugeColour(channel, GaugeColour::Blue);
  if (newOperation) Tell([&](EngineObserver& observer) { observer.OperationBegan(channel, ch.Kind); });
}

void EngineCore::EndOperation(int channel, bool failed) {
  EndOperation(channel, failed ? OperationResult::Failed : OperationResult::Passed);
}

void EngineCore::EndOperation(int channel, OperationResult result) {
  ChannelRecord& ch = Channel(channel);
  const bool running = ch.Busy != 0;
  const bool failed = result != OperationResult::Passed;
  ch.Busy = 0;
  ch.PendingCommand = link::PendingCode::Idle;
  ch.SequenceSettled = false;
  // A late reply (behind a damaged frame, or after a time-out) ends an idle channel again. It may turn a
  // gauge red, never blue: the operation was already reported failed, and a blue gauge would show it good.
  if (!running && !failed) return;
  ShowEnded(channel, failed);
  if (!running) return;
  if (failed) return TellOutcome(channel, result, FailureText(channel));
  // A held sequence released by a late reply was confirmed already.
  if (!ch.OutcomeTold) AwaitConfirmation(channel);
}

void EngineCore::ShowEnded(int channel, bool failed) {
  SetGaugeColour(channel, failed ? GaugeColour::Red : GaugeColour::Blue);
  FillGauge(channel);
}

void EngineCore::AbandonOperation(int channel, std::string_view reason, Abandon shown) {
  // A pass that awaited its quiet moment stands: nothing came to refute it.
  if (Channel(channel).ConfirmTicks > 0) ConfirmPass(channel, false);
  if (!Channel(channel).Busy || Channel(channel).OutcomeTold) return;
  if (shown == Abandon::Shown) {
    ChannelLine("Operation failed: " + std::string(reason) + "!", channel);
    ShowEnded(channel, true);
  }
  TellOutcome(channel, OperationResult::Failed, std::string(reason));
}

OperationOutcome EngineCore::InterruptOperation(int channel, std::string_view cause) {
  ChannelLine("Operation " + std::string(cause) + "!", channel);
  ShowEnded(channel, true);
  const ChannelRecord& ch = Channel(channel);
  return {ch.Kind, OperationResult::Failed, std::string(cause), ch.PortName, ch.Identity};
}

void EngineCore::TellOutcome(int channel, OperationResult result, std::string failure) {
  ChannelRecord& ch = Channel(channel);
  if (ch.OutcomeTold) return;
  ch.OutcomeTold = true;
  SettleRead(channel, result);
  // After a download or an upgrade the unit programs on its own: its notices are its own verdicts.
  if (ch.Kind != OperationKind::Download && ch.Kind != OperationKind::Firmware) ch.Verdict = result;
  const OperationOutcome outcome{ch.Kind, result, std::move(failure), ch.PortName, ch.Identity};
  Tell([&](EngineObserver& observer) { observer.OperationEnded(channel, outcome); });
  if (const std::optional<std::uint8_t> early = std::exchange(ch.EarlyCompletion, std::nullopt)) {
    CountCompletedChip(channel, *early, true);
  }
}

std::string EngineCore::FailureText(int channel) const {
  const ChannelRecord& ch = Channel(channel);
  return ch.FailureLines.empty() ? ch.LastLine : ch.FailureLines;
}

void EngineCore::ReportStatus(std::uint8_t code, int channel) {
  ChannelLine(link::StatusText(code), channel);
}

void EngineCore::HandleProgressNotice(std::span<const std::uint8_t> notice, int channel) {
  if (!link::NoticeBalanced(notice)) return;
  ChannelRecord& ch = Channel(channel);
  const std::uint8_t stage = notice[1];
  if (stage == kCompletionStage) {
    const std::uint8_t result = notice[2];
    // Before the station's verdict the notice waits for it; once counted, an operation counts no more.
    if ((ch.Busy && !ch.OutcomeTold) || ch.ConfirmTicks > 0) {
      ch.EarlyCompletion = result;
      return;
    }
    CountCompletedChip(channel, result, !ch.VerdictCounted);
    return;
  }
  const link::NoticeStageAction* action = link::FindNoticeStage(stage);
  if (action == nullptr) return;
  const std::uint16_t value = Word(notice, 3);
  // The gauge of a chip the station failed stays as its verdict left it: red and full.
  if (!ch.Busy && ch.Verdict == OperationResult::Failed) {
    if (!action->lineOnlyAtStart || value == 0) ChannelLine(action->text, channel);
    return;
  }
  if (action->followsProgress) {
    SetGaugeMaximum(channel, Word(notice, 5));
    SetGaugeProgress(channel, value + 2);
  } else {
    SetGaugeMaximum(channel, 100);
    SetGaugeProgress(channel, action->position);
  }
  if (action->blue) SetGaugeColour(channel, GaugeColour::Blue);
  if (!action->lineOnlyAtStart || value == 0) ChannelLine(action->text, channel);
}

void EngineCore::CountCompletedChip(int channel, std::uint8_t unitResult, bool count) {
  ChannelRecord& ch = Channel(channel);
  const bool unitPassed = unitResult == link::kNoticeResultSuccess;
  const bool stationFailed = ch.Verdict.has_value() && *ch.Verdict != OperationResult::Passed;
  std::string line = "Progrmming Completed : ";
  if (unitPassed && !stationFailed) {
    line += "Successed !";
    if (count) ++ch.OkCount;
    SetGaugeColour(channel, GaugeColour::Blue);
  } else {
    if (count) ++ch.NgCount;
    SetGaugeColour(channel, GaugeColour::Red);
    // The unit's word that the chip passed does not outweigh the station's own judgement of it.
    line += unitPassed ? "Failed : the unit reports success, but the station failed this chip!"
                       : "Failed : Error=0x" + text::HexText(unitResult, 2) + "!";
  }
  if (ch.Verdict) ch.VerdictCounted = true;
  ChannelLine(line, channel);
  ChannelLine("OK=" + std::to_string(ch.OkCount) + ", NG=" + std::to_string(ch.NgCount) + ".", channel);
  FillGauge(channel);
}

}  // namespace tamselgp::operations

namespace tamselgp::operations {

void EngineCore::SetGaugeMaximum(int channel, int maximum) {
  ChannelRecord& ch = Channel(channel);
  ch.GaugeShown.maximum = std::max(maximum, 0);
  ch.GaugeShown.position = std::min(ch.GaugeShown.position, ch.GaugeShown.maximum);
  reporter_.SetGaugeMaximum(ch.Gauge, maximum);
}

void EngineCore::SetGaugeProgress(int channel, int position) {
  ChannelRecord& ch = Channel(channel);
  ch.GaugeShown.position = std::clamp(position, 0, ch.GaugeShown.maximum);
  reporter_.SetGaugeProgress(ch.Gauge, position);
}

void EngineCore::SetGaugeColour(int channel, GaugeColour colour) {
  ChannelRecord& ch = Channel(channel);
  ch.GaugeShown.colour = colour;
  reporter_.SetGaugeColour(ch.Gauge, colour);
}

void EngineCore::StepGauge(int channel) {
  const GaugeState& gauge = Channel(channel).GaugeShown;
  SetGaugeProgress(channel, std::min(gauge.position + 1, gauge.maximum));
}

void EngineCore::FillGauge(int channel) {
  SetGaugeProgress(channel, Channel(channel).GaugeShown.maximum);
}

}  // namespace tamselgp::operations
