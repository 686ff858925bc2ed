// What the 30 ms supervision tick does for the channels: gauges of operations without block progress move
// on by themselves, and each busy channel's reply watchdog counts down.

#include <algorithm>

#include "operations/engine_core.h"
#include "operations/operation_handlers.h"

namespace tamselgp::operations {
namespace {

constexpr std::string_view kTimeoutLine = "命令执行操作超时！";

}  // namespace

void EngineCore::SupervisionTick() {
  for (int channel = 0; channel < link::kChannelCount; ++channel) {
    ChannelRecord& ch = Channel(channel);
    if (ch.Busy && ch.TimedProgress) StepGauge(channel);
    if (ch.Busy && ch.TicksSinceReply < kConfirmTicksMax) ++ch.TicksSinceReply;
  }
  for (int channel = 0; channel < link::kChannelCount; ++channel) {
    CountDownWatchdog(channel);
    ChannelRecord& ch = Channel(channel);
    if (ch.ConfirmTicks > 0 && --ch.ConfirmTicks == 0) ConfirmPass(channel, true);
  }
}

void EngineCore::CountDownWatchdog(int channel) {
  ChannelRecord& ch = Channel(channel);
  if (!ch.Busy) return;
  if (ch.ReplyWatchdog > 0) --ch.ReplyWatchdog;
  if (ch.ReplyWatchdog > 0) return;
  if (ch.SequenceSettled) {
    // A passed automatic sequence awaits no reply: its channel is released, its outcome left as shown.
    ch.Busy = 0;
    ch.PendingCommand = link::PendingCode::Idle;
    ch.SequenceSettled = false;
    return;
  }
  // A unit that restarts into its new firmware says nothing until it is asked for its identity.
  if (ch.PendingCommand == link::PendingCode::FirmwareFinish) return AwaitNewFirmware(*this, channel);
  ChannelLine(kTimeoutLine, channel);
  EndOperation(channel, OperationResult::TimedOut);
}

void EngineCore::SettleSequence(int channel) {
  Channel(channel).SequenceSettled = true;
  // Held busy from the last frame of its unit on, however long the verification's budget was.
  LoadWatchdog(channel, link::kWatchdogSettledHold);
  // The sequence has passed although the channel stays busy: its outcome is told after a quiet moment.
  AwaitConfirmation(channel);
}

}  // namespace tamselgp::operations
