// The quiet moment after a passed operation. The protocol has no sequence numbers: a unit that answers
// one request twice puts the station one request ahead of it, and the operation would pass with its last
// request still unanswered. Such a unit sends one reply more than it was asked for, so a pass is told only
// when the unit has kept quiet for a moment after its last reply; a reply within it fails the operation.

#include <algorithm>
#include <utility>

#include "link/request_senders.h"
#include "operations/engine_core.h"

namespace tamselgp::operations {

void EngineCore::NoteReply(int channel) {
  ChannelRecord& ch = Channel(channel);
  ch.LongestReplyGap = std::max(ch.LongestReplyGap, ch.TicksSinceReply);
  ch.TicksSinceReply = 0;
}

void EngineCore::AwaitConfirmation(int channel) {
  ChannelRecord& ch = Channel(channel);
  // A single request is answered twice back to back; in a block transfer the surplus reply is the one to
  // the last block, which comes as late as the transfer's replies come apart.
  const int transferWait = ch.TimedProgress ? 0 : 2 * ch.LongestReplyGap + 2;
  ch.ConfirmTicks = static_cast<std::uint16_t>(std::clamp<int>(transferWait, kConfirmTicks, kConfirmTicksMax));
}

void EngineCore::ConfirmPass(int channel, bool restart) {
  ChannelRecord& ch = Channel(channel);
  ch.ConfirmTicks = 0;
  const bool download = std::exchange(ch.RestartWhenConfirmed, false);
  TellOutcome(channel, OperationResult::Passed, {});
  if (!download) return;
  CountDownloadOk();
  ChannelLine("Download Success!", channel);
  // Sent after the end: a reply to it meets an idle channel.
  if (restart) link::SendRestart(ch);
}

void EngineCore::ConfirmPendingPasses() {
  for (int channel = 0; channel < link::kChannelCount; ++channel) {
    if (Channel(channel).ConfirmTicks > 0) ConfirmPass(channel, false);
  }
}

void EngineCore::RefuteConfirmation(int channel, std::string_view line) {
  ChannelRecord& ch = Channel(channel);
  ch.ConfirmTicks = 0;
  ch.RestartWhenConfirmed = false;
  FailureLine(line, channel);
  // A held automatic sequence is released: its outcome is known now.
  ch.Busy = 0;
  ch.PendingCommand = link::PendingCode::Idle;
  ch.SequenceSettled = false;
  ShowEnded(channel, true);
  TellOutcome(channel, OperationResult::Failed, FailureText(channel));
}

}  // namespace tamselgp::operations
