/*
 * Pins NextToken and HexTokenToByte. NextToken reads one token from a 1-based position in text
 * split on tab, space and comma, then moves the position past the separator that ends it.
 * HexTokenToByte turns the leading hex digits of a token into a byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chip/config_tokens.h"

namespace tamselgp::chip {
namespace {

// Walks a text the way the ID code fields are stored: from position 1 while the position does not
// exceed the text length.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  // Positions are 1-based, so the loop stops once the position passes the text length; empty text
  // gives no tokens at all.
  std::size_t position = 1;
  while (position <= text.size()) {
    tokens.push_back(NextToken(text, position));
  }
  return tokens;
}

// A single trailing separator adds no token, but a run of two or more at the end adds exactly one
// empty token.
TEST(NextToken, SplitsOnTabSpaceAndComma) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"mixed separators", "12 34,56", {"12", "34", "56"}},
      {"tab", "1\t2", {"1", "2"}},
      {"leading separators skipped", "  ,AB", {"AB"}},
      {"runs of separators inside", "a,, \tb", {"a", "b"}},
      {"one trailing separator", "12 ", {"12"}},
      {"two trailing separators give one empty token", "12  ", {"12", ""}},
      {"many trailing separators give one empty token", "12 ,, ", {"12", ""}},
      {"a lone separator is an empty token", " ", {""}},
      {"empty text", "", {}},
      {"single character", "F", {"F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tokens(c.text), c.tokens);
  }
}

TEST(NextToken, AdvancesPastTheSeparatorThatEndsTheToken) {
  std::size_t position = 1;
  EXPECT_EQ(NextToken("AB,CD", position), "AB");
  EXPECT_EQ(position, 4U);  // 1-based: "C" is at position 4
  EXPECT_EQ(NextToken("AB,CD", position), "CD");
  EXPECT_EQ(position, 6U);
  // Position 0 is read as the first character, and a position past the end gives an empty token.
  position = 0;  // taken as 1
  EXPECT_EQ(NextToken("AB", position), "AB");
  position = 10;  // past the end
  EXPECT_EQ(NextToken("AB", position), "");
}

// Only the first two characters count, and a character outside 0-9 and A-F adds nothing. So "G1"
// and "f1" give 0x01, "9Z" gives 0x09, "ff" gives 0 and "123" gives 0x12.
TEST(HexTokenToByte, UpperCaseHexDigitsOnly) {
  struct Case {
    std::string_view token;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"12", 0x12}, {"FF", 0xFF},  {"0A", 0x0A}, {"A0", 0xA0}, {"ff", 0x00}, {"F", 0x0F},
      {"G1", 0x01}, {"123", 0x12}, {"9Z", 0x09}, {"f1", 0x01}, {"", 0x00},   {"-", 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.token));
    EXPECT_EQ(HexTokenToByte(c.token), c.value);
  }
}

}  // namespace
}  // namespace tamselgp::chip
