// Runs the real tamselgp-cli binary (from TAMSELGP_BIN_DIR, set by ctest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/split_lines.h"

namespace {

using tamselgp::testing::CliRun;
using tamselgp::testing::Lines;
using tamselgp::testing::RunCli;

// With --part the command prints a header and then one row per position FindChipEntries gives,
// here series 4 parts 3 and 4. The 256 and 8 are the main and data sizes the RA size step derives
// for this part.
TEST(ChipsCli, PartGivesHeaderAndOneLinePerEntry) {
  const CliRun run = RunCli("chips --part R7FA2A1AB3CFJ");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3U) << run.out;
  EXPECT_TRUE(lines[0].starts_with("series_pos,series_name,series_code,part_pos,part_number,"));
  EXPECT_TRUE(lines[1].starts_with("4,RA2A1 Group,0x80,3,R7FA2A1AB3CFJ,256,8,")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("4,RA2A1 Group,0x80,4,R7FA2A1AB3CFJ,256,8,")) << lines[2];
}

// Exit code 1 means an unknown part and 2 a usage error. In both cases nothing goes to standard
// output and the message goes to standard error, naming the part when it is unknown.
TEST(ChipsCli, ExitCodesForUnknownPartAndBadUsage) {
  struct Case {
    const char* arguments;
    int exitCode;
  };
  const Case cases[] = {
      {"chips --part R7FA2A1AB3CFZ", 1}, {"chips --part", 2}, {"chips --bogus", 2}, {"nosuchcommand", 2}, {"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_NE(RunCli("chips --part R7FA2A1AB3CFZ").err.find("R7FA2A1AB3CFZ"), std::string::npos);
}

TEST(ChipsCli, WholeTable) {
  const CliRun run = RunCli("chips");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // 320 lines: one header plus the 319 parts of the table.
  EXPECT_EQ(Lines(run.out).size(), 320U);
}

}  // namespace
