/*
 * Checks the built-in chip table. ChipTable returns sixteen series in a fixed order, each with a
 * name, a series code and a list of part numbers, and ChipTablePartCount totals their parts. The
 * tests pin the per-series counts with first and last parts, the 12 or 13 character form of every
 * part, and the positions of repeated entries. They also pin FindChipEntries, which returns the
 * series and part index of every exact match.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chip/chip_table.h"

namespace tamselgp::chip {
namespace {

struct SeriesExpectation {
  std::string_view name;
  std::uint8_t code;
  std::size_t parts;
  std::string_view first;
  std::string_view last;
};

// Rows are in table order: row i here is compared with series i of ChipTable.
constexpr SeriesExpectation kSeries[] = {
    {"RH850/D1X", 0x00, 21, "R7F701401xxxx", "R7F701462xxxx"},
    {"RH850/F1L", 0x02, 92, "R7F7010023xxx", "R7F7010574xxx"},
    {"RH850/F1Kx", 0x04, 48, "R7F7015603xxx", "R7F7016234xxx"},
    {"RH850/F1KHx", 0x08, 16, "R7F7017003xxx", "R7F707153xxx"},
    {"RA2A1 Group", 0x80, 5, "R7FA2A1AB3CFM", "R7FA2A1AB3CFJ"},
    {"RA2E1 Group", 0x81, 47, "R7FA2E1A93CFM", "R7FA2E1A52DNE"},
    {"RA2L1 Group", 0x82, 20, "R7FA2L1AB3CFP", "R7FA2L1A92DNE"},
    {"RA4M1/W1 Group", 0x90, 8, "R7FA4M1AB3CFP", "R7FA4W1AD2CNG"},
    {"RA4M2 Group", 0x91, 12, "R7FA4M2AD3CFP", "R7FA4M2AB3CNE"},
    {"RA4M3 Group", 0x92, 7, "R7FA4M3AF3CFB", "R7FA4M3AD3CFB"},
    {"RA6M1 Group", 0xA0, 4, "R7FA6M1AD2CLJ", "R7FA6M1AD3CNB"},
    {"RA6M2 Group", 0xA1, 8, "R7FA6M2AF2CLK", "R7FA6M2AD3CFP"},
    {"RA6M3 Group", 0xA2, 10, "R7FA6M3AH2CBG", "R7FA6M3AF3CFP"},
    {"RA6M4 Group", 0xA4, 9, "R7FA6M4AF3CFB", "R7FA6M4AD3CFM"},
    {"RA6M5 Group", 0xA8, 8, "R7FA6M5AH2CBG", "R7FA6M5AG3CFP"},
    {"RA6T1 Group", 0xA9, 4, "R7FA6T1AD3CFP", "R7FA6T1AB3CFM"},
};

TEST(ChipTable, SixteenSeriesWithTheirNamesCodesAndCounts) {
  const auto table = ChipTable();
  ASSERT_EQ(table.size(), 16U);
  ASSERT_EQ(std::size(kSeries), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(kSeries[i].name);
    EXPECT_EQ(table[i].name, kSeries[i].name);
    EXPECT_EQ(table[i].code, kSeries[i].code);
    ASSERT_EQ(table[i].parts.size(), kSeries[i].parts);
    EXPECT_EQ(table[i].parts.front(), kSeries[i].first);
    EXPECT_EQ(table[i].parts.back(), kSeries[i].last);
  }
  // 319 is the sum of the sixteen counts above; for example, the four RH850 series alone give 21 +
  // 92 + 48 + 16 = 177. The chips command prints these 319 lines plus a header, 320 in all.
  EXPECT_EQ(ChipTablePartCount(), 319U);
}

TEST(ChipTable, EveryPartNumberIsTwelveOrThirteenPrintableCharacters) {
  std::size_t twelve = 0;
  for (const ChipSeries& series : ChipTable()) {
    for (const std::string_view part : series.parts) {
      SCOPED_TRACE(std::string(part));
      ASSERT_TRUE(part.size() == 12 || part.size() == 13);
      EXPECT_TRUE(part.starts_with("R7F"));
      // Space, comma and tab are the characters NextToken splits on, so no part number may contain
      // one.
      EXPECT_EQ(part.find_first_of(" ,\t"), std::string_view::npos);
      twelve += part.size() == 12 ? 1 : 0;
    }
  }
  EXPECT_EQ(twelve, 11U);  // the F1KHx entries "R7F707013xxx" and the like
}

struct EntryCase {
  std::size_t series;
  std::size_t part;
  std::string_view text;
};

// Repeated entries, the shorter F1KHx entries and the RA2 parts listed under RA4M1/W1 stay where they are.
constexpr EntryCase kEntries[] = {
    {1, 80, "R7F7010533xxx"}, {1, 82, "R7F7010533xxx"}, {1, 81, "R7F7010534xxx"}, {1, 83, "R7F7010534xxx"},
    {2, 10, "R7F7015773xxx"}, {2, 12, "R7F7015663xxx"}, {3, 1, "R7F707013xxx"},   {3, 6, "R7F707063xxx"},
    {3, 7, "R7F707063xxx"},   {3, 8, "R7F7017083xxx"},  {4, 3, "R7FA2A1AB3CFJ"},  {4, 4, "R7FA2A1AB3CFJ"},
    {5, 0, "R7FA2E1A93CFM"},  {5, 1, "R7FA2E1A93CFM"},  {5, 36, "R7FA2E1A53CFJ"}, {5, 38, "R7FA2E1A53CFJ"},
    {5, 37, "R7FA2E1A53CNH"}, {5, 39, "R7FA2E1A53CNH"}, {7, 2, "R7FA2A1AB3CFM"},  {7, 3, "R7FA2A1AB3CNB"},
};

// Positions are 0-based. A duplicated part keeps both of its indices, and parts listed under
// another series stay there; series 7 holds RA2A1 part numbers.
TEST(ChipTable, EntriesKeepTheirPositions) {
  const auto table = ChipTable();
  for (const EntryCase& c : kEntries) {
    SCOPED_TRACE(std::string(c.text));
    ASSERT_LT(c.series, table.size());
    ASSERT_LT(c.part, table[c.series].parts.size());
    EXPECT_EQ(table[c.series].parts[c.part], c.text);
  }
}

// Matching is exact and case-sensitive, so a prefix, lower-case text or an empty string finds
// nothing. A part listed twice returns every position in table order, across series when it
// appears in two of them.
TEST(ChipTable, FindChipEntriesReturnsEveryMatchInTableOrder) {
  using Positions = std::vector<ChipEntryPosition>;
  EXPECT_EQ(FindChipEntries("R7FA2A1AB3CFJ"), (Positions{{4, 3}, {4, 4}}));
  EXPECT_EQ(FindChipEntries("R7FA2A1AB3CFM"), (Positions{{4, 0}, {7, 2}}));
  EXPECT_EQ(FindChipEntries("R7F707063xxx"), (Positions{{3, 6}, {3, 7}}));
  EXPECT_EQ(FindChipEntries("R7FA6T1AB3CFM"), (Positions{{15, 3}}));
  EXPECT_TRUE(FindChipEntries("R7FA2A1AB3CF").empty());
  EXPECT_TRUE(FindChipEntries("r7fa2a1ab3cfj").empty());
  EXPECT_TRUE(FindChipEntries("").empty());
}

}  // namespace
}  // namespace tamselgp::chip
