// The log file written from the information pane at the end of a run.
#include <gtest/gtest.h>

#include "log/log_writer.h"
#include "support/fake_platform.h"
#include "support/log_folder.h"
#include "support/temp_dir.h"

namespace tamselgp::log {
namespace {

std::vector<std::string> PaneLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("> 2021/6/19 22:22:17 line " + std::to_string(i) + " 编程器");
  return lines;
}

// Pane lines with no spill of older lines: the first member is the LineSpill pointer.
LogLines Lines(const std::vector<std::string>& lines) {
  return {nullptr, lines};
}

// The expected file text, with every line ending in CRLF.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class LogWriterTest : public ::testing::Test {
 protected:
  // A fixed date and time make the automatic log's name predictable. AutoLog() expects exactly
  // that name inside RuzodiLogS.
  LogWriterTest() {
    clock.date = "2021-6-19";
    clock.time = "22:22:17";
  }
  std::string AppDir() const { return dir.path().string() + "/"; }
  std::filesystem::path AutoLog() const { return dir.path() / "RuzodiLogS" / "Ruzodi_2021_6_19_22_22_17.log"; }

  testing::TempDir dir;
  testing::FakeClock clock;
};

// A path that starts with a drive letter puts the folder at the root of that drive. A POSIX path
// puts it inside the program folder. For the name, slashes, dashes, colons and spaces become
// underscores: "19/06/2021" with "10:22:17 PM" gives Ruzodi_19_06_2021_10_22_17_PM.log.
TEST_F(LogWriterTest, FolderAndFileNameOfTheAutomaticLog) {
  EXPECT_EQ(LogFolder("C:\\Line 3\\Station\\").string(), "C:\\RuzodiLogS");
  EXPECT_EQ(LogFolder("d:/station/").string(), "d:/RuzodiLogS");
  EXPECT_EQ(LogFolder("/opt/tamselgp/").string(), "/opt/tamselgp/RuzodiLogS");
  EXPECT_EQ(AutoLogFileName("2021-6-19", "22:22:17"), "Ruzodi_2021_6_19_22_22_17.log");
  EXPECT_EQ(AutoLogFileName("19/06/2021", "10:22:17 PM"), "Ruzodi_19_06_2021_10_22_17_PM.log");
}

// The default configuration is an enabled automatic log. Six lines write nothing and still report
// no message. Seven lines write all seven.
TEST_F(LogWriterTest, AnAutomaticLogNeedsMoreThanSixLines) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  LogConfig config;
  EXPECT_TRUE(WriteLogFile(config, Lines(PaneLines(6)), AppDir(), clock).message.empty());
  EXPECT_FALSE(std::filesystem::exists(AutoLog()));
  EXPECT_TRUE(WriteLogFile(config, Lines(PaneLines(7)), AppDir(), clock).message.empty());
  EXPECT_EQ(testing::ReadFile(AutoLog()), Joined(PaneLines(7)));

  // Switched off, even 20 lines write nothing.
  config.enabled = false;
  std::filesystem::remove(AutoLog());
  WriteLogFile(config, Lines(PaneLines(20)), AppDir(), clock);
  EXPECT_FALSE(std::filesystem::exists(AutoLog()));
}

// Appending to a file that does not exist yet starts it with a header line. The second append adds
// its lines with no second header.
TEST_F(LogWriterTest, CustomerModesReplaceOrAppend) {
  const std::filesystem::path named = dir.path() / "line.log";
  LogConfig config{true, LogCreation::Customer, CustomerFileMode::Append, named.string()};
  ASSERT_TRUE(WriteLogFile(config, Lines(PaneLines(2)), AppDir(), clock).message.empty());
  EXPECT_EQ(testing::ReadFile(named), "Quorix Log File!\r\n" + Joined(PaneLines(2)))
      << "a new appended log opens with its header";
  WriteLogFile(config, Lines(PaneLines(3)), AppDir(), clock);
  EXPECT_EQ(testing::ReadFile(named), "Quorix Log File!\r\n" + Joined(PaneLines(2)) + Joined(PaneLines(3)));

  // NewFile and Overwrite both replace the whole file, without a header.
  for (CustomerFileMode mode : {CustomerFileMode::NewFile, CustomerFileMode::Overwrite}) {
    config.customerMode = mode;
    WriteLogFile(config, Lines(PaneLines(1)), AppDir(), clock);
    EXPECT_EQ(testing::ReadFile(named), Joined(PaneLines(1)));
  }
  // With an empty customer name, nothing is reported and no automatic log is written in its place.
  config.customerFileName.clear();
  EXPECT_TRUE(WriteLogFile(config, Lines(PaneLines(9)), AppDir(), clock).message.empty());
  EXPECT_FALSE(std::filesystem::exists(AutoLog()));
}

// A plain file named RuzodiLogS blocks the log folder. The automatic log then reports an error and
// does not ask for the configuration to be saved again.
TEST_F(LogWriterTest, FailuresAreReportedAsEachModeSays) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  dir.Write("RuzodiLogS", "a file where the log folder should be");
  LogWriteOutcome outcome = WriteLogFile(LogConfig{}, Lines(PaneLines(7)), AppDir(), clock);
  EXPECT_EQ(outcome.message, "Write Log File error!");
  EXPECT_FALSE(outcome.resaveConfig);

  const std::filesystem::path folder = dir.path() / "a folder";
  std::filesystem::create_directory(folder);
  LogConfig config{true, LogCreation::Customer, CustomerFileMode::Overwrite, folder.string()};
  // Overwriting a path that is a folder reports an error that names the path.
  outcome = WriteLogFile(config, Lines(PaneLines(1)), AppDir(), clock);
  EXPECT_NE(outcome.message.find("a folder"), std::string::npos) << outcome.message;

  // Appending to the same folder reports nothing and asks for the configuration to be saved again.
  // The folder is left as it was.
  config.customerMode = CustomerFileMode::Append;
  outcome = WriteLogFile(config, Lines(PaneLines(1)), AppDir(), clock);
  EXPECT_TRUE(outcome.message.empty()) << "an appending log fails silently";
  EXPECT_TRUE(outcome.resaveConfig);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// The production record beside the logs is never a customer log, whichever way the name reaches it and
// in every mode: the log is refused with a message, and the record stays as it was (or is not made).
TEST_F(LogWriterTest, ACustomerLogNamingTheProductionRecordIsRefused) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  namespace fs = std::filesystem;
  const fs::path folder = dir.path() / "RuzodiLogS";
  const fs::path record = folder / "production-record.jsonl";
  const std::string kept = "{\"unit\":1,\"outcome\":\"failed\"}\n";
  fs::create_directories(dir.path() / "other");
  // Seven spellings that all lead to the same record: absolute, relative, with dot segments, in
  // other letter case, through a linked folder, through a file link, and through a hard link.
  const struct {
    const char* how;
    fs::path name;
  } names[] = {
      {"its own name", record},
      {"a name from the current folder", fs::relative(record)},
      {"dots on the way", dir.path() / "other" / ".." / "RuzodiLogS" / "." / "production-record.jsonl"},
      {"another letter case", dir.path() / "ruzodilogs" / "PRODUCTION-RECORD.jsonl"},
      {"a link to its folder", dir.path() / "logs" / "production-record.jsonl"},
      {"a link to the record", dir.path() / "record-link.jsonl"},
      {"a hard link", dir.path() / "hard-link.jsonl"},
  };
  const std::string message = "' names the production record '" + record.string() + "'; choose another log file.";
  // Every spelling is run twice: once with the record present, once with no record yet. The hard
  // link is skipped on the second pass, because it cannot exist without the record.
  for (bool recordExists : {true, false}) {
    fs::remove_all(dir.path() / "RuzodiLogS");
    fs::remove(dir.path() / "hard-link.jsonl");
    fs::create_directories(folder);
    if (recordExists) {
      dir.Write("RuzodiLogS/production-record.jsonl", kept);
      fs::create_hard_link(record, dir.path() / "hard-link.jsonl");
    }
    // remove_all on the log folder leaves the links beside it, so they are made only once. On the
    // second pass they point at a record that does not exist.
    if (!fs::is_symlink(fs::symlink_status(dir.path() / "logs"))) {
      fs::create_directory_symlink(folder, dir.path() / "logs");
      fs::create_symlink(record, dir.path() / "record-link.jsonl");
    }
    for (const auto& [how, name] : names) {
      if (!recordExists && std::string_view(how) == "a hard link") continue;
      for (CustomerFileMode mode : {CustomerFileMode::NewFile, CustomerFileMode::Overwrite, CustomerFileMode::Append}) {
        SCOPED_TRACE(std::string(how) + (recordExists ? "" : ", no record yet") + ", mode " +
                     std::to_string(static_cast<int>(mode)));
        const LogConfig config{true, LogCreation::Customer, mode, name.string()};
        const LogWriteOutcome outcome = WriteLogFile(config, Lines(PaneLines(7)), AppDir(), clock);
        EXPECT_EQ(outcome.message, "The log is not written: '" + name.string() + message);
        EXPECT_FALSE(outcome.resaveConfig);
        // The record keeps its exact bytes, or stays absent, in every mode.
        EXPECT_EQ(testing::ReadFile(record), recordExists ? kept : "");
        EXPECT_EQ(fs::exists(record), recordExists);
      }
    }
  }

  // A log of its own beside the record is written as ever.
  const fs::path beside = folder / "production-record.log";
  // A different file in the same folder as the record is written normally.
  const LogConfig config{true, LogCreation::Customer, CustomerFileMode::Overwrite, beside.string()};
  EXPECT_EQ(WriteLogFile(config, Lines(PaneLines(2)), AppDir(), clock).message, "");
  EXPECT_EQ(testing::ReadFile(beside), Joined(PaneLines(2)));
}

// Four spilled lines plus three recent ones make seven, which is above the minimum of six. The
// spilled lines come first in the file.
TEST_F(LogWriterTest, LinesThatLeftThePaneComeFirstAndCountTowardTheMinimum) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  LineSpill spill;
  const std::vector<std::string> older = PaneLines(4);
  spill.Add(older);
  const std::vector<std::string> recent = {"> now 1", "> now 2", "> now 3"};
  ASSERT_TRUE(WriteLogFile(LogConfig{}, {&spill, recent}, AppDir(), clock).message.empty());
  EXPECT_EQ(testing::ReadFile(AutoLog()), Joined(older) + Joined(recent));

  // Once cleared, only the three recent lines are left. That is below the minimum, so no log is
  // written.
  spill.Clear();
  std::filesystem::remove(AutoLog());
  WriteLogFile(LogConfig{}, {&spill, recent}, AppDir(), clock);
  EXPECT_FALSE(std::filesystem::exists(AutoLog())) << "a cleared spill holds nothing for the log";
}

}  // namespace
}  // namespace tamselgp::log
