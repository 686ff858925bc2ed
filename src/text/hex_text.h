#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace tamselgp::text {

/// `value` in upper-case hexadecimal with at least `digits` digits (leading zeros), no prefix:
/// HexText(0x7F, 2) is "7F", HexText(0x3F0, 8) is "000003F0".
inline std::string HexText(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

/// The value of a hexadecimal digit 0-9, A-F or a-f; nothing for any other character.
constexpr std::optional<std::uint8_t> HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

/// The value of an upper-case hexadecimal digit 0-9 or A-F; lower-case letters are no digits here.
constexpr std::optional<std::uint8_t> UpperHexDigitValue(char c) {
  if (c >= 'a' && c <= 'f') return std::nullopt;
  return HexDigitValue(c);
}

}  // namespace tamselgp::text
