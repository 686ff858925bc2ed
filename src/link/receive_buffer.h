#pragma once

// Cutting frames out of the bytes a channel receives. The stream arrives in chunks of any size; frames
// are copied, still stuffed and with both delimiters, into the channel's FrameBuffer one at a time.
//
// The stream falls back into step by itself after noise. Bytes that cannot belong to a frame are dropped
// as soon as they are seen: bytes before an opening delimiter, and a frame longer than FrameBuffer. A
// candidate frame that is too short to be a message or holds a bad escape is handed on (the decoder
// reports it) but its closing delimiter is left in place to open the next candidate: after a stray 0xC0
// that delimiter is the opening one of the next real frame. A short candidate of trailer bytes only (a
// stray 0xC0 in the gap between two frames) is no frame at all and is skipped without a report.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "link/programmer_channel.h"

namespace tamselgp::link {

/// Seeks the next opening delimiter in RxBuffer from `consumed` on (of a run of delimiters the last one
/// opens) and copies the candidate frame up to and including its closing delimiter into FrameBuffer.
/// True with `frameLength` set and `consumed` past the frame (or on the closing delimiter of a malformed
/// one). False when no complete candidate is held: `consumed` is then where the bytes worth keeping start
/// (the opening delimiter of an unfinished frame, or the end when nothing is worth keeping).
bool ExtractFrame(ProgrammerChannel& channel, std::size_t& consumed, std::size_t& frameLength);

/// Appends one received chunk to RxBuffer and calls `onFrame(frameLength)` for every complete candidate
/// frame, oldest first; the bytes of an unfinished frame stay for the next chunk. A chunk larger than the
/// free space is taken in parts; nothing is written past a buffer.
void ReceiveChunk(ProgrammerChannel& channel, std::span<const std::uint8_t> chunk,
                  const std::function<void(std::size_t frameLength)>& onFrame);

}  // namespace tamselgp::link
