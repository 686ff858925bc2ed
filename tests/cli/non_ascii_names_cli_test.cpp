// tamselgp-cli given file names in several scripts, in a folder named in Cyrillic: each command reads and
// writes the files its arguments name, and names them back in its messages as they were given. On Windows
// the arguments arrive in the ANSI code page unless the program reads its wide command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/utf8_path.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace {

using tamselgp::fileio::PathFromUtf8;
using tamselgp::testing::CliRun;
using tamselgp::testing::RunCli;
using tamselgp::testing::ShellQuoted;
using tamselgp::testing::Utf8Name;

class NonAsciiNamesCliTest : public ::testing::Test {
 protected:
  NonAsciiNamesCliTest() : folder(dir.path() / PathFromUtf8("Линия_сборки")) {
    std::filesystem::create_directory(folder);
  }
  std::filesystem::path In(const std::string& utf8Name) const { return folder / PathFromUtf8(utf8Name); }
  std::string Quoted(const std::string& utf8Name) const { return ShellQuoted(In(utf8Name)); }

  tamselgp::testing::TempDir dir;
  std::filesystem::path folder;
};

TEST_F(NonAsciiNamesCliTest, CommandsReadAndWriteTheFilesTheirArgumentsName) {
  std::ofstream(In("образ_固件.bin"), std::ios::binary) << std::string(3000, '\x5A');
  std::ofstream(In("程序_Ωμέγα.hex"), std::ios::binary) << ":0400100001020304E2\n:00000001FF\n";
  struct Case {
    std::string arguments;
    std::string outHolds;
    std::string written;  // the file the command must have made; empty: none
    std::string err;      // all of standard error
  };
  // In order: each command reads what the one before it wrote.
  const std::vector<Case> cases = {
      {"firmware pack " + Quoted("образ_固件.bin") + " -o " + Quoted("тест_日本.fwr"), "3000 image bytes",
       "тест_日本.fwr", ""},
      {"firmware info " + Quoted("тест_日本.fwr"), "verdict: accepted\n", "", ""},
      {"project make --chip R7F701401xxxx " + Quoted("程序_Ωμέγα.hex") + " -o " + Quoted("线体_3.PQX"), "",
       "线体_3.PQX", "Created Project File : " + Utf8Name(In("线体_3.PQX")) + "\n"},
      {"project info " + Quoted("线体_3.PQX"), "chip: R7F701401xxxx\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_NE(run.out.find(c.outHolds), std::string::npos) << run.out;
    if (!c.written.empty()) {
      EXPECT_TRUE(std::filesystem::is_regular_file(In(c.written)));
    }
  }
}

// A name that names no file comes back in the message as it was given, in UTF-8, not as question marks.
TEST_F(NonAsciiNamesCliTest, MessagesNameMissingFilesAsGiven) {
  const std::vector<std::string> names = {"缺少_файл.fwr", "Ελληνικά.PQX"};
  for (const std::string& name : names) {
    for (const std::string command : {"firmware info ", "project info "}) {
      SCOPED_TRACE(command + name);
      const CliRun run = RunCli(command + Quoted(name));
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
    }
  }
}

}  // namespace
