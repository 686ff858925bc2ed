#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/hex_text.h"

namespace tamselgp::text {

/// A number typed into a text field: decimal, or hexadecimal after a "0x", "0X" or "$" prefix.
/// Blanks around it are allowed; anything else, an empty text or a value above 0xFFFFFFFF gives
/// nothing.
inline std::optional<std::uint32_t> ParseNumberText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  unsigned base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with("$")) {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const std::optional<std::uint8_t> digit = HexDigitValue(c);
    if (!digit || *digit >= base) return std::nullopt;
    value = value * base + *digit;
    if (value > 0xFFFFFFFF) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

/// The message shown when a text field does not hold a number.
inline std::string InvalidIntegerText(std::string_view text) {
  std::string message = "'";
  message += text;
  message += "' is not a valid integer value";
  return message;
}

}  // namespace tamselgp::text
