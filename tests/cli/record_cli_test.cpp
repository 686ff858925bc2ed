// tamselgp-cli record summary through the real binary.
#include <gtest/gtest.h>

#include "log/production_record.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace tamselgp::log {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::ShellQuoted;

std::string Line(int unit, const char* outcome) {
  RecordEntry entry;
  entry.time = "2026-12-14T01:48:16.123Z";
  entry.unit = unit;
  entry.port = "/dev/ttyUSB" + std::to_string(unit);
  entry.operation = "auto";
  entry.outcome = outcome;
  return RecordLine(entry);
}

class RecordCliTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(RecordCliTest, CountsPerUnitAndOutcomeAsCsv) {
  const auto file =
      dir.Write("production-record.jsonl", Line(2, "passed") + Line(2, "failed") + Line(10, "passed") +
                                               Line(2, "passed") + Line(1, "timed-out") + Line(10, "interrupted"));
  const CliRun run = RunCli("record summary " + ShellQuoted(file));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "unit,passed,failed,timed-out,interrupted\n"
            "1,0,0,1,0\n"
            "2,2,1,0,0\n"
            "10,1,0,0,1\n"
            "total,3,1,1,1\n");
}

TEST_F(RecordCliTest, BadLinesAreNamedAndCountedAndTheGoodOnesStillPrinted) {
  std::string text = Line(1, "passed");
  for (int i = 0; i < 12; ++i) text += "not json\n";
  text += Line(1, "failed");
  text += Line(3, "passed").substr(0, 30);  // a line a crash cut short
  const auto file = dir.Write("record.jsonl", text);
  const CliRun run = RunCli("record summary " + ShellQuoted(file));
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "unit,passed,failed,timed-out,interrupted\n1,1,1,0,0\ntotal,1,1,0,0\n");
  const std::string prefix = "tamselgp-cli record: '" + file.string() + "' line ";
  EXPECT_NE(run.err.find(prefix + "2: no object at byte 1\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(prefix + "11: "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(prefix + "12: "), std::string::npos) << "only the first ten are named";
  EXPECT_NE(run.err.find("': 13 bad lines not counted\n"), std::string::npos) << run.err;
}

TEST_F(RecordCliTest, AFileThatCannotBeReadAndBadUsage) {
  const CliRun missing = RunCli("record summary " + ShellQuoted(dir.path() / "missing.jsonl"));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.starts_with("tamselgp-cli record: cannot read '")) << missing.err;
  EXPECT_EQ(missing.out, "");
  const CliRun folder = RunCli("record summary " + ShellQuoted(dir.path()));
  EXPECT_EQ(folder.exitCode, 1);
  for (const char* arguments : {"record", "record summary", "record count x", "record summary a b"}) {
    const CliRun usage = RunCli(arguments);
    EXPECT_EQ(usage.exitCode, 2) << arguments;
    EXPECT_EQ(usage.out, "") << arguments;
  }
}

}  // namespace
}  // namespace tamselgp::log
