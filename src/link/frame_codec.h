#pragma once

// The frame codec: the 16-bit check word, byte-stuffed framing and the status of a received reply.
// No state, no I/O; every function stays inside the spans it is given.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tamselgp::link {

/// The check word of `bytes`: bit-serial, no table (h = b ^ (h >> 1), then ^ 0x4A12 when h was odd).
/// Stored low byte first behind the bytes it covers. "abc" gives 0x2543; no bytes give 0.
std::uint16_t CheckWord(std::span<const std::uint8_t> bytes);

/// The check word of buffer[first..last] inclusive; 0 when first or last exceeds 16,777,215, when last is
/// below first, or when the range does not lie inside the buffer.
std::uint16_t CheckWordRange(std::span<const std::uint8_t> buffer, std::size_t first, std::size_t last);

/// The 16-bit two's complement of the byte sum of buffer[first..last] inclusive, so that sum + result is 0
/// modulo 65,536; 0 when first exceeds 16,777,215. The range is cut at the end of the buffer.
std::uint16_t NegatedSum16(std::span<const std::uint8_t> buffer, std::size_t first, std::size_t last);

/// Bytes the frame of a `messageLength`-byte message can take at most (every byte escaped).
constexpr std::size_t MaxFrameLength(std::size_t messageLength) {
  return 2 * messageLength + 7;
}

/// Writes 0xC0, the stuffed message, 0xC0 and five 0xFF into `out`; returns the frame length. Returns 0
/// and writes nothing when `out` cannot hold the frame.
std::size_t EncodeFrame(std::span<const std::uint8_t> message, std::span<std::uint8_t> out);

/// What the bytes between two delimiters can be, judged without decoding them.
enum class FrameContent {
  Message,    // long enough to be a message, every escape sound: the decoder and the checks judge it
  Malformed,  // a bad escape, or too short to be a message
  Gap,        // too short and nothing but trailer bytes: the gap between two frames, not a frame
};

/// Judges the stuffed content of a candidate frame (its delimiters excluded).
FrameContent ClassifyFrameContent(std::span<const std::uint8_t> stuffed);

/// Unwraps the first frame in in[0..inLength) into `out` and returns 0x00 or 0x20 (malformed: bad
/// escape, fewer than 8 decoded bytes, or more than `out` holds). A complete or malformed frame is
/// removed from `in` (the rest moves to the front, `inLength` shrinks); an incomplete one leaves `in`
/// and `inLength` unchanged with `outLength` 0.
std::uint8_t DecodeFrame(std::span<std::uint8_t> in, std::size_t& inLength, std::span<std::uint8_t> out,
                         std::size_t& outLength);

/// The status byte of a decoded reply: 0x23 when its last two bytes are not the check word of the rest;
/// otherwise byte 8 when the payload length is 1 or 2, and 0x00 for a data reply (3 or more). 0x20 (a
/// malformed frame) when the reply is shorter than 8 bytes, or when its payload length disagrees with the
/// frame: a reply is its header, exactly N payload bytes and the check word, and N is at least 1 (a reply
/// without its status byte carries nothing to judge).
std::uint8_t CheckReply(std::span<const std::uint8_t> message);

/// The balance byte that closes a progress notice: it makes the notice's eight bytes sum to 0 modulo 256.
std::uint8_t NoticeBalance(std::span<const std::uint8_t> firstSevenBytes);

/// True when the first 8 bytes of a progress notice sum to 0 modulo 256.
bool NoticeBalanced(std::span<const std::uint8_t> notice);

}  // namespace tamselgp::link
