#pragma once

#include <cstdint>

namespace tamselgp::image {

/// Two characters to one byte without validation: a letter A-Z counts as letter - 'A' + 10, a-z as
/// letter - 'a' + 10, anything else as character - '0'. Malformed digits therefore show only in the
/// record checksum.
constexpr std::uint8_t HexPairToByte(char high, char low) {
  auto digit = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return c - '0';
  };
  return static_cast<std::uint8_t>((digit(high) * 16 + digit(low)) & 0xFF);
}

}  // namespace tamselgp::image
