// The receive path: each channel's port events, frames cut from the received bytes, and the dispatch of
// every reply to the handler its channel's pending command selects.
#include <map>

#include "app/station.h"
#include "link/frame_codec.h"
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

Station::ReplyHandler Station::ReplyHandlerFor(std::uint8_t pendingCommand) {
  // The handlers of the operations join this table; every other code, idle included, is absorbed.
  static const std::map<std::uint8_t, ReplyHandler> handlers = {
      {link::pending::kIdle, &Station::OnIdleReply},
  };
  const auto handler = handlers.find(pendingCommand);
  return handler != handlers.end() ? handler->second : &Station::OnIdleReply;
}

void Station::OnReceiveData(int channel, std::span<const std::uint8_t> bytes) {
  link::ProgrammerChannel& ch = Channel(channel);
  ch.ReplyWatchdog = 1000;
  link::ReceiveChunk(ch, bytes, [this, channel, &ch](std::size_t frameLength) {
    if (ch.Identified == 1) {
      DispatchReply(channel, frameLength);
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
  link::CloseChannelPort(ch);
  ch.Identified = 0;
  ch.Busy = 0;
}

void Station::DispatchReply(int channel, std::size_t frameLength) {
  link::ProgrammerChannel& ch = Channel(channel);
  std::size_t inLength = frameLength;
  std::size_t decoded = 0;
  std::uint8_t status = link::DecodeFrame(ch.FrameBuffer, inLength, ch.WorkBuffer, decoded);
  if (status != link::kStatusOk) {
    EndOperation(channel, true);
    ReportStatus(status, channel);
    return;
  }
  const std::span<const std::uint8_t> reply(ch.WorkBuffer.data(), decoded);
  status = link::CheckReply(reply);
  if (reply[0] == link::kNoticeMarker) {
    HandleProgressNotice(reply, channel);
    return;
  }
  (this->*ReplyHandlerFor(ch.PendingCommand))(status, channel);
}

void Station::OnIdleReply(std::uint8_t /*status*/, int channel) {
  EndOperation(channel, false);
}

}  // namespace tamselgp::app
