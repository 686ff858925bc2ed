#include "link/receive_buffer.h"

#include <algorithm>
#include <cstring>

namespace tamselgp::link {
namespace {

/// Cuts every complete frame out of RxBuffer, then keeps what the last failed attempt scanned.
void CutFrames(ProgrammerChannel& channel, const std::function<void(std::size_t)>& onFrame) {
  std::size_t consumed = 0;
  std::size_t lastGood = 0;
  for (;;) {
    lastGood = consumed;
    std::size_t frameLength = 0;
    const Extraction result = ExtractFrame(channel, consumed, frameLength);
    if (result == Extraction::Oversized) {
      channel.RxCount = 0;
      return;
    }
    if (result == Extraction::Incomplete) break;
    onFrame(frameLength);
    if (consumed > channel.RxCount) return;  // a handler emptied the buffer
  }
  const std::size_t kept = channel.RxCount - lastGood;
  std::memmove(channel.RxBuffer.data(), channel.RxBuffer.data() + lastGood, kept);
  channel.RxCount = static_cast<std::uint16_t>(kept);
}

}  // namespace

Extraction ExtractFrame(ProgrammerChannel& channel, std::size_t& consumed, std::size_t& frameLength) {
  const std::size_t held = channel.RxCount;
  const auto& rx = channel.RxBuffer;
  auto& frame = channel.FrameBuffer;
  frameLength = 0;
  for (;;) {
    while (consumed < held && rx[consumed] != kFrameDelimiter) ++consumed;
    if (consumed >= held) return Extraction::Incomplete;
    frame[0] = kFrameDelimiter;
    frameLength = 1;
    ++consumed;
    if (consumed < held && rx[consumed] == kFrameDelimiter) {
      frameLength = 0;  // a doubled delimiter: the later one opens the frame
      continue;
    }
    break;
  }
  while (consumed < held) {
    if (frameLength == frame.size()) return Extraction::Oversized;
    const std::uint8_t b = rx[consumed++];
    frame[frameLength++] = b;
    if (b == kFrameDelimiter) return Extraction::Frame;
  }
  return Extraction::Incomplete;
}

void ReceiveChunk(ProgrammerChannel& channel, std::span<const std::uint8_t> chunk,
                  const std::function<void(std::size_t)>& onFrame) {
  while (!chunk.empty()) {
    // A full buffer after cutting holds nothing that can still become a frame that fits.
    if (channel.RxCount >= channel.RxBuffer.size()) channel.RxCount = 0;
    const std::size_t take = std::min(channel.RxBuffer.size() - channel.RxCount, chunk.size());
    std::memcpy(channel.RxBuffer.data() + channel.RxCount, chunk.data(), take);
    channel.RxCount = static_cast<std::uint16_t>(channel.RxCount + take);
    chunk = chunk.subspan(take);
    CutFrames(channel, onFrame);
  }
}

}  // namespace tamselgp::link
