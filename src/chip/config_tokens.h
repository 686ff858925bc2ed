#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamselgp::chip {

/// Returns the next token of an ID code text and advances `position`. Positions count from 1, as the
/// callers walk "from position 1 while the position does not exceed the text length" (a position of 0
/// is taken as 1). Separators are tab, space and comma. Leading separators are skipped, except the
/// text's last character; the token then runs up to and including the next separator, which is
/// consumed. So a text ending in two or more separators yields one last, empty token.
std::string NextToken(std::string_view text, std::size_t& position);

/// Byte value of a token: first character "0"-"9"/"A"-"F" is a digit, anything else (lower-case
/// letters and an empty token included) counts as 0; a second character "0"-"9"/"A"-"F" makes the
/// result first * 16 + second, otherwise the first digit alone is the result. Further characters are
/// ignored.
std::uint8_t HexTokenToByte(std::string_view token);

}  // namespace tamselgp::chip
