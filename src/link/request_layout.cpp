/*
 * Writes the parts every request message shares: little-endian 16- and 32-bit fields, the header,
 * the random nonce bytes and the closing check word. A builder calls PutRequestHeader, fills its
 * payload behind it and calls CloseRequest last, because the check word covers every byte written
 * before it.
 */
#include "link/request_layout.h"

#include "link/frame_codec.h"
#include "link/protocol.h"

namespace tamselgp::link {

namespace {
constexpr std::uint32_t kRandomByteBound = 255;  // nonce bytes are 0 to 254
}

// Low byte first: 0x1234 at offset 5 puts 0x34 in message[5] and 0x12 in message[6].
void PutU16(std::span<std::uint8_t> message, std::size_t offset, std::uint16_t value) {
  message[offset] = static_cast<std::uint8_t>(value);
  message[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Two 16-bit halves, low half first, so 0x12345678 is laid down as 78 56 34 12.
void PutU32(std::span<std::uint8_t> message, std::size_t offset, std::uint32_t value) {
  PutU16(message, offset, static_cast<std::uint16_t>(value));
  PutU16(message, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

void PutRequestHeader(std::span<std::uint8_t> message, std::uint8_t code, std::uint16_t argument,
                      const chip::ChipDescriptor& chip, std::uint16_t payloadLength) {
  message[0] = code;
  PutU16(message, kArgumentOffset, argument);
  message[kTargetOffset] = chip.FamilyCode;
  message[kTargetOffset + 1] = chip.SeriesCode;
  message[kTargetOffset + 2] = chip.ChipIndex;
  PutU16(message, kPayloadLengthOffset, payloadLength);
}

void PutRandomBytes(std::span<std::uint8_t> bytes, platform::Random& random) {
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random.Below(kRandomByteBound));
}

// The check word sits directly behind the covered bytes: with covered 4200 it fills bytes 4200 and
// 4201, and 4202 is returned.
std::size_t CloseRequest(std::span<std::uint8_t> message, std::size_t covered) {
  PutU16(message, covered, CheckWord(message.first(covered)));
  return covered + kCheckWordLength;
}

}  // namespace tamselgp::link
