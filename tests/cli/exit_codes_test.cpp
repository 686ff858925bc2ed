// tamselgp-cli's exit codes, one row per invocation: 0 done, 1 failure (unknown part, unreadable input,
// a project that is not sound, unwritable output or standard output), 2 usage (nothing read or written),
// 3 bad record lines (and, for run, units that did not pass: tests/e2e/cli_run_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/record_text.h"
#include "support/temp_dir.h"

namespace {

using tamselgp::testing::CliRun;
using tamselgp::testing::IntelRecord;
using tamselgp::testing::RunCli;
using tamselgp::testing::ShellQuoted;

// Every --chip built by Image names this part; the NOPE rows put an unknown name in its place to
// reach the exit-1 failure for an unknown part.
constexpr const char* kPart = "R7F7010224xxx";
// On Linux every write to /dev/full fails, so rows that send standard output there reach "cannot
// write standard output", even after a checksum whose bad lines alone would give exit 3.
constexpr const char* kFullDevice = "/dev/full";

// One invocation and its expected outcome. A row that leaves stdoutTo null has its standard output
// captured, because RunCli is then given an empty string.
struct Case {
  std::string arguments;
  int exitCode;
  std::string errHolds;  // a text standard error must hold (nothing on exit 0)
  // A file that standard output is redirected to for this row. Only kFullDevice is used here.
  const char* stdoutTo{nullptr};
};

class ExitCodesTest : public ::testing::Test {
 protected:
  // Input paths are shell-quoted in the temporary folder. Out paths go into its "out" subfolder,
  // which the loop recreates for every row so that the usage rows can be checked to have written
  // nothing.
  std::string In(const std::string& name) const { return ShellQuoted(dir.path() / name); }
  std::string Out(const std::string& name) const { return ShellQuoted(dir.path() / "out" / name); }
  // Builds the chip option followed by the rest of the arguments: Image("x") gives " --chip
  // R7F7010224xxx x", so "checksum" + Image(...) reads as one command line.
  std::string Image(const std::string& rest) const { return std::string(" --chip ") + kPart + " " + rest; }

  tamselgp::testing::TempDir dir;
};

TEST_F(ExitCodesTest, EveryCodeOfEveryCommand) {
  dir.Write("ok.hex", IntelRecord(0x100, 0, {1, 2, 3}) + "\n:00000001FF\n");
  dir.Write("bad.hex", IntelRecord(0x100, 0, {1, 2, 3}, 1) + "\n:00000001FF\n");
  // Three raw bytes. The --offset rows use this binary input to check the parsing of offset
  // values.
  dir.Write("fw.bin", "\x01\x02\x03");
  const std::vector<Case> cases = {
      {"chips", 0, ""},
      {"chips", 1, "cannot write standard output", kFullDevice},
      {"chips --part R7FA2A1AB3CFZ", 1, "R7FA2A1AB3CFZ"},
      {"chips --bogus", 2, "usage"},
      {"", 2, "usage"},
      {"nosuchcommand", 2, "nosuchcommand"},

      {"checksum" + Image(In("ok.hex")), 0, ""},
      {"checksum" + Image(In("ok.hex")), 1, "cannot write standard output", kFullDevice},
      {"checksum" + Image(In("bad.hex")), 3, "Line 1 Data Error"},
      {"checksum" + Image(In("bad.hex")), 1, "cannot write standard output", kFullDevice},
      {"checksum --chip NOPE " + In("ok.hex"), 1, "NOPE"},
      {"checksum" + Image(In("missing.hex")), 1, "missing.hex"},
      {"checksum", 2, "usage"},
      {"checksum" + Image("--bogus " + In("ok.hex")), 2, "--bogus"},
      {"checksum" + Image("--offset 0x1G " + In("fw.bin")), 2, "'0x1G' is not a valid integer value"},
      {"checksum" + Image("--offset banana " + In("ok.hex")), 2, "'banana'"},
      {"checksum" + Image(In("ok.hex") + " --offset"), 2, "--offset"},

      {"convert" + Image(In("ok.hex") + " -o " + Out("a.bin")), 0, ""},
      {"convert" + Image(In("bad.hex") + " -o " + Out("a.hex")), 3, "Line 1 Data Error"},
      {"convert --chip NOPE " + In("ok.hex") + " -o " + Out("a.bin"), 1, "NOPE"},
      {"convert" + Image(In("ok.hex") + " -o " + Out("no-such-folder/a.bin")), 1, "Cannot write file"},
      {"convert" + Image(In("ok.hex") + " -o " + Out("a.txt")), 2, ".bin, .hex or .mot"},
      {"convert" + Image(In("ok.hex")), 2, "-o OUT"},
      {"convert" + Image("--offset 4294967296 " + In("fw.bin") + " -o " + Out("a.bin")), 2, "'4294967296'"},
      {"convert" + Image("--offset '' " + In("fw.bin") + " -o " + Out("a.bin")), 2, "'' is not a valid integer"},
      {"convert" + Image("--area flash " + In("ok.hex") + " -o " + Out("a.bin")), 2, "'flash'"},

      {"project info " + In("ok.hex"), 1, "Not Valid Quorix Project File!"},
      {"project info " + In("missing.PQX"), 1, "missing.PQX"},
      {"project info " + ShellQuoted(dir.path()), 1, "cannot open"},
      {"project", 2, "usage"},
      {"project info", 2, "usage"},
      {"project show " + In("ok.hex"), 2, "usage"},
      {"project info " + In("ok.hex") + " " + In("ok.hex"), 2, "usage"},

      // The run's usage is checked before the project is read or any port opened.
      {"run " + In("missing.PQX") + " --auto", 1, "cannot open"},
      {"run " + In("ok.hex") + " --download --report " + Out("r.json"), 1, "Not Valid Quorix Project File!"},
      {"run", 2, "give one project file"},
      {"run " + In("p.PQX"), 2, "give one of --download and --auto"},
      {"run " + In("p.PQX") + " --auto --download", 2, "give one of --download and --auto"},
      {"run " + In("p.PQX") + " " + In("q.PQX") + " --auto", 2, "give one project file"},
      {"run " + In("p.PQX") + " --auto --ports", 2, "--ports needs a value"},
      {"run " + In("p.PQX") + " --auto --ports a,,b", 2, "one to ten port names"},
      {"run " + In("p.PQX") + " --auto --ports 1,2,3,4,5,6,7,8,9,10,11", 2, "one to ten port names"},
      {"run " + In("p.PQX") + " --auto --find-timeout 0", 2, "--find-timeout"},
      {"run " + In("p.PQX") + " --auto --find-timeout 5s", 2, "--find-timeout"},
      {"run " + In("p.PQX") + " --auto --bogus", 2, "unknown option '--bogus'"},
  };
  // Every row runs as a separate process, and the rows do not share state apart from the input
  // files written above.
  for (const Case& c : cases) {
#ifdef TAMSELGP_CLI_WITHOUT_RUN
    if (c.arguments.starts_with("run")) continue;  // a build without Qt has no run command
#endif
    // The trace names the row, with " >/dev/full" appended when output is redirected, so a failed
    // expectation shows which invocation caused it.
    SCOPED_TRACE(c.arguments + (c.stdoutTo ? std::string(" >") + c.stdoutTo : ""));
    const std::filesystem::path out = dir.path() / "out";
    // Emptying and recreating "out" before each row means the is_empty check below judges only
    // this row's writes.
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    // The second argument is the redirection target for standard output; an empty string means
    // none.
    const CliRun run = RunCli(c.arguments, c.stdoutTo ? c.stdoutTo : "");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // A success must leave standard error empty. Any other code must have errHolds in its message;
    // the exit-0 rows keep errHolds empty.
    if (c.exitCode == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.errHolds), std::string::npos) << run.err;
    }
    // Usage errors (exit 2) must print nothing to standard output and create no file in "out",
    // even when the row names an output file.
    if (c.exitCode == 2) {
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(std::filesystem::is_empty(out)) << "a usage error wrote a file";
    }
  }
}

}  // namespace
