#include "operations/operations_engine.h"

#include <map>

#include "link/frame_codec.h"

namespace tamselgp::operations {

OperationsEngine::OperationsEngine(link::ChannelArray& channels, const chip::ChipDescriptor& chip,
                                   ChannelReporter& reporter)
    : channels_(channels), chip_(chip), reporter_(reporter) {}

ReplyHandler ReplyHandlerFor(link::PendingCode pending) {
  // The pending codes with a handler of their own; every other code, idle included, is absorbed.
  static const std::map<link::PendingCode, ReplyHandler> handlers = {
      {link::PendingCode::Idle, &OnIdleReply},
  };
  const auto handler = handlers.find(pending);
  return handler != handlers.end() ? handler->second : &OnIdleReply;
}

void OperationsEngine::DispatchReply(int channel, std::size_t frameLength) {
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
  ReplyHandlerFor(ch.PendingCommand)(*this, status, channel);
}

void OnIdleReply(OperationsEngine& engine, std::uint8_t /*status*/, int channel) {
  engine.EndOperation(channel, false);
}

}  // namespace tamselgp::operations
