/*
 * Tests the chip table's CSV export: an 18-column header, one row per table entry built from the
 * descriptor that DescribeChipEntry gives after the size and apply steps, the whole table in table
 * order, and the rows for a single part number. Fields splits a row at commas so that single
 * columns can be compared.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chip/chip_csv.h"
#include "chip/chip_table.h"
#include "support/split_lines.h"

namespace tamselgp::chip {
namespace {

using testing::Lines;

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) {
    fields.push_back(field);
  }
  return fields;
}

TEST(ChipCsv, HeaderNamesTheColumns) {
  EXPECT_EQ(ChipCsvHeader(),
            "series_pos,series_name,series_code,part_pos,part_number,main_kb,data_kb,ext_units,main_start,main_end,"
            "data_start,data_end,ext_start,ext_end,fixed_3v,chip_word_a,chip_word_b,group_code");
}

// End addresses follow from the sizes. Main flash of 256 KB is 0x40000 bytes from 0, so it ends at
// 0x0003FFFF; data flash of 192 KB from 0xFF200000 ends at 0xFF22FFFF. Positions outside the
// table, series 16 or part 5 of series 4, give an empty row.
TEST(ChipCsv, RowsShowTheDescriptorAfterSizeAndApplySteps) {
  struct Case {
    std::size_t series;
    std::size_t part;
    const char* row;
  };
  const Case cases[] = {
      {0, 0,
       "0,RH850/D1X,0x00,0,R7F701401xxxx,256,64,128,0x00000000,0x0003FFFF,0xFF200000,0xFF20FFFF,0x01000000,"
       "0x01007FFF,0,1024,4,0"},
      {3, 1,
       "3,RH850/F1KHx,0x08,1,R7F707013xxx,8192,192,128,0x00000000,0x007FFFFF,0xFF200000,0xFF22FFFF,0x01000000,"
       "0x01007FFF,0,1024,4,0"},
      {4, 3,
       "4,RA2A1 Group,0x80,3,R7FA2A1AB3CFJ,256,8,0,0x00000000,0x0003FFFF,0x40100000,0x40101FFF,0x00000000,"
       "0x00000000,0,2048,1024,0"},
      {12, 0,
       "12,RA6M3 Group,0xA2,0,R7FA6M3AH2CBG,2048,64,0,0x00000000,0x001FFFFF,0x40100000,0x4010FFFF,0x00000000,"
       "0x00000000,1,2048,1024,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const ChipDescriptor d = DescribeChipEntry(c.series, c.part);
    EXPECT_EQ(d.ChipIndex, c.part);
    EXPECT_EQ(ChipCsvRow(c.series, c.part, d), c.row);
  }
  EXPECT_EQ(ChipCsvRow(16, 0, ChipDescriptor{}), "");
  EXPECT_EQ(ChipCsvRow(4, 5, ChipDescriptor{}), "");
}

// 319 entries plus the header make 320 lines. Each row's series position, part position and part
// number are checked against ChipTable, walked series by series.
TEST(ChipCsv, WholeTableInTableOrder) {
  std::ostringstream out;
  EXPECT_EQ(WriteChipCsv(out), 319U);
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 320U);
  EXPECT_EQ(lines[0], ChipCsvHeader());
  std::size_t row = 1;
  const auto table = ChipTable();
  for (std::size_t s = 0; s < table.size(); ++s) {
    for (std::size_t p = 0; p < table[s].parts.size(); ++p, ++row) {
      const std::vector<std::string> fields = Fields(lines[row]);
      ASSERT_EQ(fields.size(), 18U) << lines[row];
      EXPECT_EQ(fields[0], std::to_string(s));
      EXPECT_EQ(fields[3], std::to_string(p));
      EXPECT_EQ(fields[4], table[s].parts[p]);
      EXPECT_EQ(fields[17], "0") << "group code after the apply step";
    }
  }
}

// A part number can appear more than once, within one series or across several. Every match gets a
// row in table order, and an unknown number gives only the header and a count of 0.
TEST(ChipCsv, OnePartNumberGivesEveryEntryOfIt) {
  struct Case {
    const char* part;
    std::vector<std::string> seriesAndPosition;  // "series_pos/series_code/part_pos"
  };
  const Case cases[] = {
      {"R7FA2A1AB3CFJ", {"4/0x80/3", "4/0x80/4"}},
      {"R7FA2A1AB3CFM", {"4/0x80/0", "7/0x90/2"}},
      {"R7F7010533xxx", {"1/0x02/80", "1/0x02/82"}},
      {"R7FA6T1AB3CFM", {"15/0xA9/3"}},
      {"R7FA2A1AB3CFX", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    std::ostringstream out;
    EXPECT_EQ(WriteChipCsvForPart(out, c.part), c.seriesAndPosition.size());
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), c.seriesAndPosition.size() + 1);
    EXPECT_EQ(lines[0], ChipCsvHeader());
    for (std::size_t i = 0; i < c.seriesAndPosition.size(); ++i) {
      const std::vector<std::string> fields = Fields(lines[i + 1]);
      ASSERT_EQ(fields.size(), 18U);
      EXPECT_EQ(fields[0] + "/" + fields[2] + "/" + fields[3], c.seriesAndPosition[i]);
      EXPECT_EQ(fields[4], c.part);
    }
  }
}

}  // namespace
}  // namespace tamselgp::chip
