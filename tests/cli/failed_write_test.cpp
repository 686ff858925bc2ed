// A file our programs fail to write, half-way or from the start, stays as it was, and no temporary file is
// left beside it. The programs run in a shell whose file-size limit cuts their writes short; SIGXFSZ is
// ignored, so a write past the limit fails with EFBIG as on a full disk instead of killing the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/cli_run.h"
#include "support/record_text.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tamselgp::testing::CliRun;
using tamselgp::testing::ProgramCommand;
using tamselgp::testing::ReadFile;
using tamselgp::testing::RunCommand;
using tamselgp::testing::ShellQuoted;

constexpr const char* kPart = "R7F7010224xxx";  // 384 KiB main flash: every format is far above 32 KiB
constexpr const char* kOldContent = "the previous good file\r\n";

// `ulimit -f` counts 512-byte blocks in dash.
std::string WithFileSizeLimit(int blocks, const std::string& command) {
  return "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec " + command;
}

// Compared without printing: a wrong file here is a whole image.
void ExpectContent(const fs::path& file, const std::string& expected) {
  const std::string content = ReadFile(file);
  EXPECT_TRUE(content == expected) << file << " now holds " << content.size() << " bytes";
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class FailedWriteTest : public ::testing::Test {
 protected:
  FailedWriteTest() { input = inputs.Write("fw.hex", tamselgp::testing::IntelRecord(0x100, 0, {1, 2, 3}) + "\n"); }

  std::string Convert(const fs::path& target) const {
    return ProgramCommand("tamselgp-cli") + " convert --chip " + kPart + " " + ShellQuoted(input) + " -o " +
           ShellQuoted(target);
  }

  tamselgp::testing::TempDir inputs;
  tamselgp::testing::TempDir outputs;
  fs::path input;
};

TEST_F(FailedWriteTest, ConvertCutShortKeepsTheOldFileInEveryFormat) {
  for (const std::string name : {"image.bin", "image.hex", "image.mot"}) {
    SCOPED_TRACE(name);
    const std::string format = name.substr(6);
    const fs::path folder = outputs.path() / format;
    fs::create_directory(folder);
    const fs::path target = outputs.Write(format + "/" + name, kOldContent);

    const CliRun run = RunCommand(WithFileSizeLimit(64, Convert(target)));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Cannot write file"), std::string::npos) << run.err;
    ExpectContent(target, kOldContent);
    EXPECT_EQ(Entries(folder), std::set<std::string>{name});
  }
}

TEST_F(FailedWriteTest, ConvertWithRoomReplacesTheOldFileAndLeavesNothingElse) {
  const fs::path target = outputs.Write("image.hex", kOldContent);
  const CliRun run = RunCommand(WithFileSizeLimit(8192, Convert(target)));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(ReadFile(target).ends_with(":00000001FF\r\n"));
  EXPECT_EQ(Entries(outputs.path()), std::set<std::string>{"image.hex"});
}

// The file itself may be written, its folder not: replacing it in place would still be possible, but
// a save that could not be undone is refused. Root passes every permission check, so the program then
// runs as "nobody".
TEST_F(FailedWriteTest, ConvertIntoALockedFolderFailsAndKeepsTheOldFile) {
  const fs::path folder = outputs.path() / "locked";
  fs::create_directory(folder);
  const fs::path target = outputs.Write("locked/image.hex", kOldContent);
  fs::permissions(target, fs::perms(0666));
  fs::permissions(folder, fs::perms(0555));
  const std::string asUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";

  const CliRun run = RunCommand(asUser + Convert(target));
  fs::permissions(folder, fs::perms(0755));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Cannot write file"), std::string::npos) << run.err;
  ExpectContent(target, kOldContent);
  EXPECT_EQ(Entries(folder), std::set<std::string>{"image.hex"});
}

// The simulator's connection settings for 32 units are more than the 512 bytes the limit allows. A
// simulator that misses the failure goes on serving; `timeout` ends it.
TEST_F(FailedWriteTest, SimulatorSettingsCutShortKeepTheOldFile) {
  const fs::path settings = outputs.Write("ConfigKvd.ini", kOldContent);
  const CliRun run = RunCommand(WithFileSizeLimit(
      1, "timeout 60 " + ProgramCommand("tamselgp-sim") + " --units 32 --dir " + ShellQuoted(outputs.path())));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("ConfigKvd.ini"), std::string::npos) << run.err;
  ExpectContent(settings, kOldContent);
  EXPECT_EQ(Entries(outputs.path()), std::set<std::string>{"ConfigKvd.ini"});
}

}  // namespace
