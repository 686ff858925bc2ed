#pragma once

// Messages and frames of the unit protocol, built by hand for tests of the station's receive side.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/frame_codec.h"
#include "link/protocol.h"

namespace tamselgp::testing {

using Bytes = std::vector<std::uint8_t>;

/// The frame of a message as a unit sends it (delimiters, stuffing, trailer).
inline Bytes Frame(const Bytes& message) {
  Bytes out(link::MaxFrameLength(message.size()));
  out.resize(link::EncodeFrame(message, out));
  return out;
}

inline void AppendCheckWord(Bytes& message) {
  const std::uint16_t check = link::CheckWord(message);
  message.push_back(static_cast<std::uint8_t>(check));
  message.push_back(static_cast<std::uint8_t>(check >> 8));
}

/// A reply with the given payload and a correct check word.
inline Bytes Reply(const Bytes& payload) {
  Bytes reply = {0xA3,
                 0xA5,
                 0x35,
                 0,
                 0,
                 0,
                 static_cast<std::uint8_t>(payload.size()),
                 static_cast<std::uint8_t>(payload.size() >> 8)};
  reply.reserve(reply.size() + payload.size() + link::kCheckWordLength);
  for (std::uint8_t b : payload) reply.push_back(b);  // (insert trips a false -Warray-bounds in GCC 12)
  AppendCheckWord(reply);
  return reply;
}

/// A progress notice whose balance byte makes its eight bytes sum to zero (unless `unbalance` is set).
inline Bytes Notice(std::uint8_t stage, std::uint8_t result, std::uint16_t value, std::uint16_t total,
                    std::uint8_t unbalance = 0) {
  Bytes notice = {link::kNoticeMarker,
                  stage,
                  result,
                  static_cast<std::uint8_t>(value),
                  static_cast<std::uint8_t>(value >> 8),
                  static_cast<std::uint8_t>(total),
                  static_cast<std::uint8_t>(total >> 8)};
  std::uint8_t sum = 0;
  for (std::uint8_t b : notice) sum = static_cast<std::uint8_t>(sum + b);
  notice.push_back(static_cast<std::uint8_t>(0x100 - sum + unbalance));
  return notice;
}

/// An identify reply: payload length `n` (by default the real one), bytes 8-9 `marker`, the identity text
/// at offset 28 ended by a zero byte, and a check word.
inline Bytes IdentifyReply(const std::string& text, std::array<std::uint8_t, 2> marker = {0, 0}, int n = -1) {
  Bytes payload(link::kIdentityTextOffset - link::kPayloadOffset, 0);
  payload[0] = marker[0];
  payload[1] = marker[1];
  for (char c : text) payload.push_back(static_cast<std::uint8_t>(c));
  payload.push_back(0);
  Bytes reply = Reply(payload);
  if (n >= 0) {
    reply[6] = static_cast<std::uint8_t>(n);
    reply[7] = static_cast<std::uint8_t>(n >> 8);
  }
  return reply;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace tamselgp::testing
