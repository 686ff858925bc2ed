// DecodeFrame and CheckReply on any bytes. The first input byte sizes the decoder's output buffer (bit 7:
// the work buffer's full size, else 0 to 127 bytes); the rest is the received stream, decoded frame by
// frame as long as frames come out of it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "link/frame_codec.h"
#include "link/programmer_channel.h"
#include "link/protocol.h"

namespace {

using tamselgp::fuzz::Require;
namespace link = tamselgp::link;

constexpr std::uint8_t kCanary = 0xA5;
constexpr std::size_t kCanaryBytes = 16;

/// A sound message encodes into a frame that decodes back to it, the trailer left over.
void RequireRoundTrip(std::span<const std::uint8_t> message) {
  std::vector<std::uint8_t> frame(link::MaxFrameLength(message.size()));
  const std::size_t frameLength = link::EncodeFrame(message, frame);
  Require(frameLength > 0, "a decoded message fits the frame its length allows");
  std::vector<std::uint8_t> again(message.size());
  std::size_t inLength = frameLength;
  std::size_t outLength = 0;
  const std::uint8_t status = link::DecodeFrame(frame, inLength, again, outLength);
  Require(status == link::kStatusOk && outLength == message.size(), "a re-encoded message decodes whole");
  Require(std::equal(message.begin(), message.end(), again.begin()), "a re-encoded message decodes unchanged");
  Require(inLength == link::kTrailerLength, "decoding a frame leaves only its trailer");
}

/// The status of a decoded reply follows its check word.
void RequireReplyStatus(std::span<const std::uint8_t> message) {
  const std::uint8_t status = link::CheckReply(message);
  const std::size_t n = message.size();
  const std::uint16_t stored = static_cast<std::uint16_t>(message[n - 2] | message[n - 1] << 8);
  const bool matches = link::CheckWord(message.first(n - 2)) == stored;
  Require(matches == (status != link::kStatusCheckWordMismatch), "CheckReply answers 0x23 exactly on a mismatch");
  if (status == link::kStatusCheckWordMismatch || status == link::kStatusMalformedFrame) return;
  const std::size_t payload = message[link::kPayloadLengthOffset] | message[link::kPayloadLengthOffset + 1] << 8;
  Require(n == link::kHeaderLength + payload + link::kCheckWordLength,
          "a judged reply is exactly its header, its payload and its check word");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t capacity = data[0] & 0x80 ? link::kWorkBufferSize : data[0];
  std::vector<std::uint8_t> in(data + 1, data + size);
  std::vector<std::uint8_t> out(capacity + kCanaryBytes, kCanary);
  const std::span<std::uint8_t> outSpan(out.data(), capacity);
  std::size_t inLength = in.size();
  for (;;) {
    const std::vector<std::uint8_t> before(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(inLength));
    const std::size_t heldBefore = inLength;
    std::size_t outLength = 0;
    const std::uint8_t status = link::DecodeFrame(in, inLength, outSpan, outLength);
    Require(status == link::kStatusOk || status == link::kStatusMalformedFrame, "DecodeFrame answers 0x00 or 0x20");
    Require(outLength <= capacity, "outLength stays within the output buffer");
    Require(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(capacity), out.end(),
                        [](std::uint8_t b) { return b == kCanary; }),
            "nothing is written past the output buffer");
    Require(inLength <= heldBefore, "decoding never adds input");
    if (inLength == heldBefore) {
      Require(outLength == 0, "an incomplete frame gives no output");
      Require(std::equal(before.begin(), before.end(), in.begin()), "an incomplete frame leaves the input");
      break;
    }
    if (status != link::kStatusOk) continue;
    Require(outLength >= link::kMinimumMessageLength, "a sound frame holds at least a header");
    const std::span<const std::uint8_t> message(out.data(), outLength);
    RequireRoundTrip(message);
    RequireReplyStatus(message);
  }
  return 0;
}
