#pragma once

// The parts every request shares: the eight-byte header, little-endian fields, the random bytes and the
// closing check word. Offsets are those of the request message.

#include <cstddef>
#include <cstdint>
#include <span>

#include "chip/chip_descriptor.h"
#include "platform/random.h"

namespace tamselgp::link {

inline constexpr std::size_t kArgumentOffset = 1;
inline constexpr std::size_t kTargetOffset = 3;  // family code, series code, chip index

void PutU16(std::span<std::uint8_t> message, std::size_t offset, std::uint16_t value);
void PutU32(std::span<std::uint8_t> message, std::size_t offset, std::uint32_t value);

/// Code, 16-bit argument, the selected chip's three target bytes and the payload length at offsets 0 to 7.
void PutRequestHeader(std::span<std::uint8_t> message, std::uint8_t code, std::uint16_t argument,
                      const chip::ChipDescriptor& chip, std::uint16_t payloadLength);

/// Fills `bytes` with random bytes of 0 to 254, the range the units expect of every nonce byte.
void PutRandomBytes(std::span<std::uint8_t> bytes, platform::Random& random);

/// Writes the check word of message[0 .. covered) at offset `covered`; returns the message length
/// (covered + 2).
std::size_t CloseRequest(std::span<std::uint8_t> message, std::size_t covered);

}  // namespace tamselgp::link
