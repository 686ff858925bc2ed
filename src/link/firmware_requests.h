#pragma once

// The requests of a firmware upgrade: one block request per 2,048 image offsets and the finishing request.
// Each fills a message buffer and returns the message length, or 0 when the buffer is too short.

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/firmware_file.h"
#include "platform/random.h"

namespace tamselgp::link {

/// The block request (4,138 bytes) for block `block`: 0xB7, block x 4 (low 8 bits), a random mask M
/// (0 to 0xFFF4), two random bytes, the payload length 4128, then 512 data groups. Group j carries the
/// image bytes F0, F1, F2 at offset (block x 2048 + 4j) mod 65536 as F0 ^ low(M), F1 ^ high(M),
/// F2 ^ low(M), 0, each further XORed with the filler group (three random bytes and a 0) 2,048 bytes
/// behind it. Of the 551 filler groups drawn, the first 520 lie inside the request. The message buffer
/// needs 4,138 bytes.
std::size_t FillFirmwareBlockRequest(std::span<std::uint8_t> message, std::uint16_t block,
                                     const FirmwareImage& firmware, platform::Random& random);

/// The finishing request (12 bytes): 0xBD, 0, 'R', 'S', 0, 0, payload length 2, 0, 0, check word.
std::size_t FillFirmwareFinishRequest(std::span<std::uint8_t> message);

}  // namespace tamselgp::link
