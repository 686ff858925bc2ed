#include "link/frame_codec.h"

#include <algorithm>
#include <cstring>

#include "link/protocol.h"

namespace tamselgp::link {
namespace {

constexpr std::size_t kLargestIndex = 16'777'215;
constexpr std::uint16_t kCheckWordFold = 0x4A12;

/// Removes the first `count` of the `held` bytes of `in`; the rest moves to the front.
void Consume(std::span<std::uint8_t> in, std::size_t held, std::size_t count, std::size_t& inLength) {
  std::memmove(in.data(), in.data() + count, held - count);
  inLength = held - count;
}

}  // namespace

std::uint16_t CheckWord(std::span<const std::uint8_t> bytes) {
  std::uint16_t h = 0;
  for (std::uint8_t b : bytes) {
    const bool odd = (h & 1u) != 0;
    h = static_cast<std::uint16_t>(b ^ (h >> 1));
    if (odd) h ^= kCheckWordFold;
  }
  return h;
}

std::uint16_t CheckWordRange(std::span<const std::uint8_t> buffer, std::size_t first, std::size_t last) {
  if (first > kLargestIndex || last > kLargestIndex || last < first || last >= buffer.size()) return 0;
  return CheckWord(buffer.subspan(first, last - first + 1));
}

std::uint16_t NegatedSum16(std::span<const std::uint8_t> buffer, std::size_t first, std::size_t last) {
  if (first > kLargestIndex) return 0;
  std::uint16_t sum = 0;
  for (std::size_t i = first; i <= last && i < buffer.size(); ++i) sum = static_cast<std::uint16_t>(sum + buffer[i]);
  return static_cast<std::uint16_t>(0x10000 - sum);
}

std::size_t EncodeFrame(std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
  const auto escapes = std::count_if(message.begin(), message.end(),
                                     [](std::uint8_t b) { return b == kFrameDelimiter || b == kFrameEscape; });
  const std::size_t length = message.size() + static_cast<std::size_t>(escapes) + kFrameOverhead;
  if (length > out.size()) return 0;
  std::size_t n = 0;
  out[n++] = kFrameDelimiter;
  for (std::uint8_t b : message) {
    if (b == kFrameDelimiter) {
      out[n++] = kFrameEscape;
      out[n++] = kEscapedDelimiter;
    } else if (b == kFrameEscape) {
      out[n++] = kFrameEscape;
      out[n++] = kEscapedEscape;
    } else {
      out[n++] = b;
    }
  }
  out[n++] = kFrameDelimiter;
  for (std::size_t i = 0; i < kTrailerLength; ++i) out[n++] = kTrailerByte;
  return n;
}

std::uint8_t DecodeFrame(std::span<std::uint8_t> in, std::size_t& inLength, std::span<std::uint8_t> out,
                         std::size_t& outLength) {
  outLength = 0;
  const std::size_t held = std::min(inLength, in.size());
  std::size_t pos = 0;
  while (pos < held && in[pos] != kFrameDelimiter) ++pos;
  if (pos == held) return kStatusMalformedFrame;  // no opening delimiter yet: incomplete
  ++pos;
  if (pos < held && in[pos] == kFrameDelimiter) ++pos;  // a doubled opening delimiter
  std::size_t produced = 0;
  bool escaped = false;
  for (; pos < held; ++pos) {
    const std::uint8_t b = in[pos];
    std::uint8_t decoded = b;
    if (escaped) {
      // A dangling escape before the closing delimiter is as malformed as any other bad escape.
      if (b != kEscapedDelimiter && b != kEscapedEscape) break;
      decoded = b == kEscapedDelimiter ? kFrameDelimiter : kFrameEscape;
      escaped = false;
    } else if (b == kFrameDelimiter) {
      Consume(in, held, pos + 1, inLength);
      outLength = produced;
      return produced < kMinimumMessageLength ? kStatusMalformedFrame : kStatusOk;
    } else if (b == kFrameEscape) {
      escaped = true;
      continue;
    }
    if (produced == out.size()) break;  // longer than the caller's buffer: dropped as malformed
    out[produced++] = decoded;
  }
  if (pos == held) return kStatusMalformedFrame;  // no closing delimiter yet: incomplete, input kept
  Consume(in, held, pos + 1, inLength);           // malformed: drop everything up to the offending byte
  return kStatusMalformedFrame;
}

FrameContent ClassifyFrameContent(std::span<const std::uint8_t> stuffed) {
  std::size_t escapes = 0;
  bool onlyTrailer = true;
  for (std::size_t i = 0; i < stuffed.size(); ++i) {
    const std::uint8_t b = stuffed[i];
    onlyTrailer = onlyTrailer && b == kTrailerByte;
    if (b != kFrameEscape) continue;
    if (i + 1 == stuffed.size()) return FrameContent::Malformed;
    const std::uint8_t next = stuffed[++i];
    if (next != kEscapedDelimiter && next != kEscapedEscape) return FrameContent::Malformed;
    ++escapes;
  }
  if (stuffed.size() - escapes >= kMinimumMessageLength) return FrameContent::Message;
  return onlyTrailer ? FrameContent::Gap : FrameContent::Malformed;
}

std::uint8_t CheckReply(std::span<const std::uint8_t> message) {
  const std::size_t length = message.size();
  if (length < kMinimumMessageLength) return kStatusMalformedFrame;
  const std::uint16_t stored = static_cast<std::uint16_t>(message[length - 2] | (message[length - 1] << 8));
  if (CheckWordRange(message, 0, length - 3) != stored) return kStatusCheckWordMismatch;
  const std::size_t payloadLength = message[kPayloadLengthOffset] | (message[kPayloadLengthOffset + 1] << 8);
  // A length field that does not describe the frame leaves the reply's data unknown: it is never judged.
  if (payloadLength == 0 || kHeaderLength + payloadLength + kCheckWordLength != length) return kStatusMalformedFrame;
  if (payloadLength >= 3) return kStatusOk;
  return message[kPayloadOffset];
}

std::uint8_t NoticeBalance(std::span<const std::uint8_t> firstSevenBytes) {
  std::uint8_t sum = 0;
  for (std::uint8_t b : firstSevenBytes.first(std::min(firstSevenBytes.size(), kNoticeLength - 1))) {
    sum = static_cast<std::uint8_t>(sum + b);
  }
  return static_cast<std::uint8_t>(0x100 - sum);
}

bool NoticeBalanced(std::span<const std::uint8_t> notice) {
  if (notice.size() < kNoticeLength) return false;
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < kNoticeLength; ++i) sum = static_cast<std::uint8_t>(sum + notice[i]);
  return sum == 0;
}

}  // namespace tamselgp::link
