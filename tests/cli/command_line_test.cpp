// The programs' command lines as CLI11 reads them: --version and --help of all three, a --help for every
// tamselgp-cli command, and the arguments a command gets: in command-line order, values and file names
// that begin with '-', file names that are command words, "--opt=value".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/record_text.h"
#include "support/temp_dir.h"
#include "tamselgp_version.h"

namespace {

using tamselgp::testing::CliRun;
using tamselgp::testing::IntelRecord;
using tamselgp::testing::ProgramCommand;
using tamselgp::testing::RunCli;
using tamselgp::testing::RunCommand;
using tamselgp::testing::ShellQuoted;

// The part number that every checksum command below names.
constexpr const char* kPart = "R7F7010224xxx";

// tamselgp-cli is always tested; the other two programs are added only when the build defines
// their test macros.
std::vector<std::string> Programs() {
  std::vector<std::string> programs = {"tamselgp-cli"};
#ifdef TAMSELGP_TEST_SIM
  programs.push_back("tamselgp-sim");
#endif
#ifdef TAMSELGP_TEST_STATION
  programs.push_back("tamselgp");
#endif
  return programs;
}

TEST(CommandLineTest, EveryProgramAnswersVersionAndHelpOnStandardOutput) {
  for (const std::string& program : Programs()) {
    SCOPED_TRACE(program);
    const CliRun version = RunCommand(ProgramCommand(program) + " --version");
    EXPECT_EQ(version.exitCode, 0) << version.err;
    // --version must print exactly the program name, a space, tamselgp::kVersion and a newline on
    // standard output, with exit code 0 and nothing on standard error.
    EXPECT_EQ(version.out, program + " " + tamselgp::kVersion + "\n");
    EXPECT_EQ(version.err, "");
    const CliRun help = RunCommand(ProgramCommand(program) + " --help");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    // Searching for "sage: " matches both "Usage: " and "usage: ".
    EXPECT_NE(help.out.find("sage: " + program + " "), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
}

// Each command's --help must show a Usage line with its synopsis and the exit status text. The
// top-level --help must list the synopsis of each command too.
TEST(CommandLineTest, EveryCommandHasItsHelpWithItsSynopsis) {
  struct Case {
    std::string command;
    std::string synopsis;  // what follows "Usage: tamselgp-cli COMMAND "
  };
  const std::vector<Case> cases = {
      {"chips", "[--part NAME]"},
      {"checksum", "--chip PART [--offset N] [--no-crc] FILE [--more FILE]... [--data FILE] [--ext FILE]"},
      {"convert", "--chip PART [--area main|data|ext] [--offset N] IN... -o OUT.bin|.hex|.mot"},
      {"project", "info FILE.PQX | make ..."},
      {"project info", "FILE.PQX"},
      {"project make",
       "--chip PART [--offset N] [--no-crc] FILE [--more FILE]... [--data FILE] [--ext FILE] -o OUT.PQX"},
      {"firmware", "pack IMAGE -o FILE | info FILE"},
      {"firmware pack", "IMAGE -o FILE"},
      {"firmware info", "FILE"},
      {"record", "summary FILE"},
      {"record summary", "FILE"},
      {"run", "PROJECT.PQX [--ports P1,P2,...] (--download | --auto) [--report FILE.json] [--find-timeout SECONDS]"},
  };
  const CliRun all = RunCli("--help");
  EXPECT_EQ(all.exitCode, 0) << all.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string usage = "tamselgp-cli " + c.command + " " + c.synopsis;
    const CliRun help = RunCli(c.command + " --help");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("Usage: " + usage + "\n"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("Exit status: 0 done"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    // The three group commands are not looked for in the whole help; their subcommands are.
    if (c.command != "project" && c.command != "firmware" && c.command != "record") {
      EXPECT_NE(all.out.find(c.command + " " + c.synopsis + "\n"), std::string::npos) << "not in the whole help";
    }
  }
}

class CommandArgumentsTest : public ::testing::Test {
 protected:
  // A checksum run in the folder, so that relative names such as "-" reach the command as they are.
  CliRun Checksum(const std::string& arguments) const {
    return RunCommand("cd " + ShellQuoted(dir.path()) + " && " + ProgramCommand("tamselgp-cli") + " checksum " +
                      arguments);
  }
  // Returns the text up to the first newline, or all of it when there is none, because find then
  // returns npos and substr takes the rest.
  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

  tamselgp::testing::TempDir dir;
};

TEST_F(CommandArgumentsTest, MainFilesLoadInCommandLineOrderWhateverTheirNames) {
#ifdef _WIN32
  GTEST_SKIP() << "runs the tool in a folder of its own through a POSIX shell's cd; cmd.exe's cd keeps the drive";
#endif
  // Each file holds one three-byte Intel HEX data record and the end-of-file record. The first
  // output line reports the first loaded file's start address, so it shows which file was loaded
  // first.
  const std::string at100 = IntelRecord(0x100, 0, {1, 2, 3}) + "\n:00000001FF\n";
  const std::string at200 = IntelRecord(0x200, 0, {4, 5, 6}) + "\n:00000001FF\n";
  dir.Write("a.hex", at100);
  dir.Write("b.hex", at200);
  dir.Write("-", at200);
  dir.Write("-b.hex", at200);
  dir.Write("run", at200);
  const std::string first100 = "   > 目标文件首地址 = 0x00000100.";
  const std::string first200 = "   > 目标文件首地址 = 0x00000200.";
  const std::string firstBinary = "   > 目标文件首地址 = 0x00000000.";  // a name without .hex or .mot
  struct Case {
    std::string arguments;  // after "checksum --chip PART"
    std::string firstLine;
  };
  // Files load in the order they appear on the command line, whether given as FILE or after
  // --more. "-" and "run" count as file names, and a value beginning with '-' after --more belongs
  // to that option.
  const std::vector<Case> cases = {
      {"a.hex --more b.hex", first100},
      {"--more b.hex a.hex", first200},  // --more before FILE is loaded first, as before
      {"b.hex --more a.hex", first200},
      {"- --more a.hex", firstBinary},    // "-" is a file name
      {"--more -b.hex a.hex", first200},  // a value that begins with '-' is the option's value
      {"run --more a.hex", firstBinary},  // a command word is a file name here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CliRun run = Checksum(std::string("--chip ") + kPart + " " + c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FirstLine(run.out), c.firstLine);
    EXPECT_EQ(run.err, "");
  }
  // "--chip=PART" is "--chip PART".
  EXPECT_EQ(Checksum(std::string("--chip=") + kPart + " a.hex --more b.hex").out,
            Checksum(std::string("--chip ") + kPart + " a.hex --more b.hex").out);
}

// Errors the command-line reader finds exit with 2, print nothing on standard output and explain
// themselves on standard error. "--" is refused wherever it stands, an "=" with no value is
// refused, and --version is accepted only before a command.
TEST_F(CommandArgumentsTest, UsageErrorsTheCommandLineReaderFinds) {
  dir.Write("a.hex", IntelRecord(0x100, 0, {1, 2, 3}) + "\n:00000001FF\n");
  struct Case {
    std::string command;
    std::string errHolds;
  };
  const std::vector<Case> cases = {
      {"checksum --chip " + std::string(kPart) + " a.hex --", "bad option '--'"},
      {"checksum --chip " + std::string(kPart) + " -- a.hex", "bad option '--'"},
      {"checksum --chip " + std::string(kPart) + " --no-crc=false a.hex", "usage: tamselgp-cli checksum --chip"},
      {"chips --part=", "tamselgp-cli chips: --part needs a value\nusage: tamselgp-cli chips [--part NAME]\n"},
      {"run p.PQX --auto --report=", "tamselgp-cli run: --report needs a value\n"},
      {"firmware pack a.hex -o", "tamselgp-cli firmware pack: -o needs a value\n"},
      {"--bogus", "unknown command '--bogus'"},
      {"chips --version", "usage: tamselgp-cli chips"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Runs in the folder so that a.hex resolves for the cases that get as far as file names.
    const CliRun run =
        RunCommand("cd " + ShellQuoted(dir.path()) + " && " + ProgramCommand("tamselgp-cli") + " " + c.command);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.errHolds), std::string::npos) << run.err;
  }
}

}  // namespace
