#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tamselgp::chip {

inline constexpr std::size_t kConfigBlockSize = 1024;
inline constexpr std::uint8_t kConfigBlankByte = 0xFF;
inline constexpr std::size_t kProtectionOffset = 0;    // copy of ChipDescriptor::ProtectionByte
inline constexpr std::size_t kOptionWordsOffset = 32;  // option word k at 32 + 4k, little-endian
inline constexpr std::size_t kOptionWordSize = 4;
inline constexpr std::size_t kIdCodeOffset = 128;  // ID code, up to IdCodeLength bytes
inline constexpr std::size_t kAuthIdOffset = 256;  // authentication ID, up to IdCodeLength bytes

/// Option words that fit between the option area's start and the ID code.
inline constexpr std::size_t kMaxOptionWords = (kIdCodeOffset - kOptionWordsOffset) / kOptionWordSize;

constexpr std::array<std::uint8_t, kConfigBlockSize> BlankConfigBytes() {
  std::array<std::uint8_t, kConfigBlockSize> bytes{};
  bytes.fill(kConfigBlankByte);
  return bytes;
}

/// The chip configuration the programmers write after programming: security byte, option words and
/// ID codes, with the two 16-bit checksums of the whole block. Blank bytes are 0xFF; the checksums
/// are valid after ClearChipConfig or RecomputeConfigSums.
struct ChipConfigBlock {
  std::array<std::uint8_t, kConfigBlockSize> Bytes{BlankConfigBytes()};
  std::uint16_t ConfigMakerSum{0};   // low 16 bits of GetQuorixCheckSumRT over bytes 0..1023
  std::uint16_t ConfigBinarySum{0};  // low 16 bits of GetBinaryCheckSumRT over bytes 0..1023
  std::uint8_t ConfigChanged{0};     // 1 once the configuration dialog has stored; never cleared
};

/// Fills the block with 0xFF and recomputes both checksums. ConfigChanged is left as it is.
void ClearChipConfig(ChipConfigBlock& block);

/// Recomputes ConfigMakerSum and ConfigBinarySum over bytes 0..1023.
void RecomputeConfigSums(ChipConfigBlock& block);

}  // namespace tamselgp::chip
