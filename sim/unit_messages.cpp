#include "sim/unit_messages.h"

#include "link/frame_codec.h"

namespace tamselgp::sim {
namespace {

void PutWord(Bytes& message, std::uint16_t word) {
  message.push_back(static_cast<std::uint8_t>(word));
  message.push_back(static_cast<std::uint8_t>(word >> 8));
}

}  // namespace

Bytes DataReply(std::span<const std::uint8_t> payload) {
  Bytes reply(link::kReplySignature.begin(), link::kReplySignature.end());
  reply.insert(reply.end(), 3, 0);
  PutWord(reply, static_cast<std::uint16_t>(payload.size()));
  reply.insert(reply.end(), payload.begin(), payload.end());
  PutWord(reply, link::CheckWord(reply));
  return reply;
}

Bytes StatusReply(std::uint8_t status) {
  const std::uint8_t payload[] = {status};
  return DataReply(payload);
}

Bytes Notice(link::NoticeStage stage, std::uint8_t result, std::uint16_t value, std::uint16_t total) {
  Bytes notice = {link::kNoticeMarker, static_cast<std::uint8_t>(stage), result};
  PutWord(notice, value);
  PutWord(notice, total);
  notice.push_back(link::NoticeBalance(notice));
  return notice;
}

bool IsNotice(const Bytes& message) {
  return message.size() == link::kNoticeLength && message.front() == link::kNoticeMarker;
}

}  // namespace tamselgp::sim
