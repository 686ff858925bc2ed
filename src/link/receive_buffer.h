#pragma once

// Cutting frames out of the bytes a channel receives. The stream arrives in chunks of any size; frames
// are copied, still stuffed and with both delimiters, into the channel's FrameBuffer one at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "link/programmer_channel.h"

namespace tamselgp::link {

enum class Extraction {
  Frame,       // a complete frame is in FrameBuffer
  Incomplete,  // the held bytes end before a frame closes
  Oversized,   // a frame longer than FrameBuffer: no valid message is that long
};

/// Seeks the next opening delimiter in RxBuffer from `consumed` on (a doubled one opens at the later byte)
/// and copies the frame up to and including its closing delimiter into FrameBuffer. Advances `consumed`
/// over every byte it looked at and sets `frameLength`.
Extraction ExtractFrame(ProgrammerChannel& channel, std::size_t& consumed, std::size_t& frameLength);

/// Appends one received chunk to RxBuffer and calls `onFrame(frameLength)` for every complete frame, oldest
/// first; the bytes of an unfinished frame stay for the next chunk. A chunk larger than the free space is
/// taken in parts. Bytes that cannot become a frame fitting the buffers (an oversized frame, or a full
/// RxBuffer with no frame in it) are dropped as a receive error drops them; nothing is written past a buffer.
void ReceiveChunk(ProgrammerChannel& channel, std::span<const std::uint8_t> chunk,
                  const std::function<void(std::size_t frameLength)>& onFrame);

}  // namespace tamselgp::link
