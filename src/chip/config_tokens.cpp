/*
 * Reads an ID code text as separated tokens by walking a 1-based position the caller keeps, and
 * turns a token's leading upper-case hex characters into one byte.
 */
#include "chip/config_tokens.h"

#include <optional>

#include "text/hex_text.h"

namespace tamselgp::chip {

namespace {

bool IsSeparator(char c) {
  return c == '\t' || c == ' ' || c == ',';
}

}  // namespace

std::string NextToken(std::string_view text, std::size_t& position) {
  if (position == 0) {
    position = 1;
  }
  const std::size_t length = text.size();
  // text[position - 1] is the character at the 1-based position.
  while (position < length && IsSeparator(text[position - 1])) {
    ++position;
  }
  std::string token;
  while (position <= length) {
    const char c = text[position - 1];
    ++position;
    if (IsSeparator(c)) {
      break;
    }
    token.push_back(c);
  }
  return token;
}

std::uint8_t HexTokenToByte(std::string_view token) {
  // For example "3F" gives 3 * 16 + 15 = 63, "G5" gives 0 * 16 + 5 = 5, and "7" or "7x" gives 7.
  const std::uint8_t first = token.empty() ? 0 : text::UpperHexDigitValue(token[0]).value_or(0);
  if (token.size() >= 2) {
    if (const std::optional<std::uint8_t> second = text::UpperHexDigitValue(token[1])) {
      return static_cast<std::uint8_t>(first * 16 + *second);
    }
  }
  return first;
}

}  // namespace tamselgp::chip
