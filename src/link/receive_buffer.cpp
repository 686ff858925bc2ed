#include "link/receive_buffer.h"

#include <algorithm>
#include <cstring>

#include "link/frame_codec.h"

namespace tamselgp::link {
namespace {

/// The index of the first delimiter in rx[from..held), or `held` when there is none.
std::size_t NextDelimiter(const std::uint8_t* rx, std::size_t from, std::size_t held) {
  if (from >= held) return held;
  const void* found = std::memchr(rx + from, kFrameDelimiter, held - from);
  return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - rx) : held;
}

/// Cuts every complete frame out of RxBuffer, then keeps only the unfinished frame, if any.
void CutFrames(ProgrammerChannel& channel, const std::function<void(std::size_t)>& onFrame) {
  std::size_t consumed = 0;
  std::size_t frameLength = 0;
  while (ExtractFrame(channel, consumed, frameLength)) {
    onFrame(frameLength);
    if (consumed > channel.RxCount) return;  // a handler emptied the buffer
  }
  const std::size_t kept = channel.RxCount - consumed;
  std::memmove(channel.RxBuffer.data(), channel.RxBuffer.data() + consumed, kept);
  channel.RxCount = static_cast<std::uint16_t>(kept);
}

}  // namespace

bool ExtractFrame(ProgrammerChannel& channel, std::size_t& consumed, std::size_t& frameLength) {
  const std::size_t held = channel.RxCount;
  const std::uint8_t* rx = channel.RxBuffer.data();
  const std::size_t largest = channel.FrameBuffer.size();
  frameLength = 0;
  for (;;) {
    std::size_t open = NextDelimiter(rx, consumed, held);
    while (open + 1 < held && rx[open + 1] == kFrameDelimiter) ++open;  // a doubled delimiter
    const std::size_t close = NextDelimiter(rx, open + 1, held);
    if (close == held) {
      // Unfinished: kept for the next chunk unless it is already longer than any frame can be.
      consumed = open < held && held - open < largest ? open : held;
      return false;
    }
    const std::size_t length = close - open + 1;
    const FrameContent content =
        length > largest ? FrameContent::Gap : ClassifyFrameContent({rx + open + 1, close - open - 1});
    if (content == FrameContent::Gap) {  // no frame (oversized, or trailer only): its end may open the next
      consumed = close;
      continue;
    }
    std::memcpy(channel.FrameBuffer.data(), rx + open, length);
    frameLength = length;
    consumed = content == FrameContent::Message ? close + 1 : close;
    return true;
  }
}

void ReceiveChunk(ProgrammerChannel& channel, std::span<const std::uint8_t> chunk,
                  const std::function<void(std::size_t)>& onFrame) {
  ++channel.ReceiveEvents;
  while (!chunk.empty()) {
    // After cutting, at most one unfinished frame shorter than FrameBuffer is held, so there is room; a
    // handler that filled the buffer otherwise loses what it held rather than anything being overwritten.
    if (channel.RxCount >= channel.RxBuffer.size()) channel.RxCount = 0;
    const std::size_t take = std::min(channel.RxBuffer.size() - channel.RxCount, chunk.size());
    std::memcpy(channel.RxBuffer.data() + channel.RxCount, chunk.data(), take);
    channel.RxCount = static_cast<std::uint16_t>(channel.RxCount + take);
    chunk = chunk.subspan(take);
    CutFrames(channel, onFrame);
  }
}

}  // namespace tamselgp::link
