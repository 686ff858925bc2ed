#pragma once

#include <array>
#include <cstdint>

namespace tamselgp::image {

namespace detail {

// The value each character counts as: A-Z as letter - 'A' + 10, a-z as letter - 'a' + 10, anything
// else as character code - '0'. One look-up per character keeps record parsing fast.
constexpr std::array<int, 256> MakeDigitValues() {
  std::array<int, 256> values{};
  for (int c = 0; c < 256; ++c) {
    const int ch = c;
    if (ch >= 'A' && ch <= 'Z') {
      values[static_cast<std::size_t>(c)] = ch - 'A' + 10;
    } else if (ch >= 'a' && ch <= 'z') {
      values[static_cast<std::size_t>(c)] = ch - 'a' + 10;
    } else {
      values[static_cast<std::size_t>(c)] = ch - '0';
    }
  }
  return values;
}

inline constexpr std::array<int, 256> kDigitValues = MakeDigitValues();

}  // namespace detail

/// Two characters to one byte without validation: a letter A-Z counts as letter - 'A' + 10, a-z as
/// letter - 'a' + 10, anything else as character - '0'; the byte is (high x 16 + low) modulo 256.
/// Malformed digits therefore show only in the record checksum.
constexpr std::uint8_t HexPairToByte(char high, char low) {
  const int h = detail::kDigitValues[static_cast<std::uint8_t>(high)];
  const int l = detail::kDigitValues[static_cast<std::uint8_t>(low)];
  return static_cast<std::uint8_t>((h * 16 + l) & 0xFF);
}

}  // namespace tamselgp::image
