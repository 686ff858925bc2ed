// The receive path: each channel's port events and the frames cut from the received bytes, handed to
// discovery or to the operations engine.

#include "app/station.h"
#include "link/receive_buffer.h"

namespace tamselgp::app {
namespace {

/// Binds one channel's port events to the station's handlers of that channel.
class ChannelPortListener final : public platform::SerialPortListener {
 public:
  ChannelPortListener(Station& station, int channel) : station_(station), channel_(channel) {}
  void OnReceive(std::span<const std::uint8_t> bytes) override { station_.OnReceiveData(channel_, bytes); }
  void OnReceiveError() override { station_.OnReceiveError(channel_); }
  void OnHangUp() override { station_.OnRequestHangup(channel_); }

 private:
  Station& station_;
  int channel_;
};

}  // namespace

void Station::BindChannelPorts() {
  for (int i = 0; i < link::kChannelCount; ++i) {
    portListeners_[i] = std::make_unique<ChannelPortListener>(*this, i);
    if (Channel(i).Port) Channel(i).Port->SetListener(portListeners_[i].get());
  }
}

void Station::OnReceiveData(int channel, std::span<const std::uint8_t> bytes) {
  link::ProgrammerChannel& ch = Channel(channel);
  link::ReceiveChunk(ch, bytes, [this, channel, &ch](std::size_t frameLength) {
    // Only a frame shows the unit at work: a unit that trickles bytes without ever finishing a frame must
    // not keep its step alive for ever.
    engine_.ReloadWatchdog(channel);
    if (ch.Identified == 1) {
      engine_.DispatchReply(channel, frameLength);
    } else {
      DiscoverReply(channel, frameLength);
    }
  });
}

void Station::OnReceiveError(int channel) {
  Channel(channel).RxCount = 0;
}

void Station::OnRequestHangup(int channel) {
  link::ProgrammerChannel& ch = Channel(channel);
  engine_.AbandonOperation(channel, "the unit's port went away (hang-up)",
                           operations::OperationsEngine::Abandon::Shown);
  link::CloseChannelPort(ch);
  ch.Identified = 0;
  ch.Busy = 0;
}

}  // namespace tamselgp::app
