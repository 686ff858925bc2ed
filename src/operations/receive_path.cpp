// The receive path: each channel's port events, and the frames cut from the received bytes, handed to
// the reply dispatch (an identified unit's) or to discovery.

#include "link/receive_buffer.h"
#include "operations/engine_core.h"

namespace tamselgp::operations {

void EngineCore::OnReceive(int channel, std::span<const std::uint8_t> bytes) {
  ChannelRecord& ch = Channel(channel);
  link::ReceiveChunk(ch, bytes, [this, channel, &ch](std::size_t frameLength) {
    // Only a frame shows the unit at work: a unit that trickles bytes without ever finishing a frame must
    // not keep its step alive for ever.
    ReloadWatchdog(channel);
    if (ch.Identified == 1) {
      DispatchReply(channel, frameLength);
    } else {
      DiscoverReply(channel, frameLength);
    }
  });
}

void EngineCore::OnReceiveError(int channel) {
  Channel(channel).RxCount = 0;
}

void EngineCore::OnHangUp(int channel) {
  ChannelRecord& ch = Channel(channel);
  AbandonOperation(channel, "the unit's port went away (hang-up)", Abandon::Shown);
  link::CloseChannelPort(ch);
  ch.Identified = 0;
  ch.Busy = 0;
}

}  // namespace tamselgp::operations
