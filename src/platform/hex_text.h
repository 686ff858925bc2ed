#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tamselgp::platform {

/// `value` in upper-case hexadecimal with at least `digits` digits (leading zeros), no prefix:
/// HexText(0x7F, 2) is "7F", HexText(0x3F0, 8) is "000003F0".
inline std::string HexText(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

}  // namespace tamselgp::platform
