#include "chip/config_tokens.h"

#include <optional>

namespace tamselgp::chip {

namespace {

bool IsSeparator(char c) {
  return c == '\t' || c == ' ' || c == ',';
}

// Upper-case hexadecimal digit value; lower-case letters are not digits here.
std::optional<std::uint8_t> UpperHexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return static_cast<std::uint8_t>(c - '0');
  }
  if (c >= 'A' && c <= 'F') {
    return static_cast<std::uint8_t>(c - 'A' + 10);
  }
  return std::nullopt;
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
  const std::uint8_t first = token.empty() ? 0 : UpperHexDigit(token[0]).value_or(0);
  if (token.size() >= 2) {
    if (const std::optional<std::uint8_t> second = UpperHexDigit(token[1])) {
      return static_cast<std::uint8_t>(first * 16 + *second);
    }
  }
  return first;
}

}  // namespace tamselgp::chip
