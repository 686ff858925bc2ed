// The log file written from the information pane at the end of a run.
#include <gtest/gtest.h>

#include "log/log_writer.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace tamselgp::log {
namespace {

std::vector<std::string> PaneLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("> 2021/6/19 22:22:17 line " + std::to_string(i) + " 编程器");
  return lines;
}

LogLines Lines(const std::vector<std::string>& lines) {
  return {nullptr, lines};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class LogWriterTest : public ::testing::Test {
 protected:
  LogWriterTest() {
    clock.date = "2021-6-19";
    clock.time = "22:22:17";
  }
  std::string AppDir() const { return dir.path().string() + "/"; }
  std::filesystem::path AutoLog() const { return dir.path() / "RuzodiLogS" / "Ruzodi_2021_6_19_22_22_17.log"; }

  testing::TempDir dir;
  testing::FakeClock clock;
};

TEST_F(LogWriterTest, FolderAndFileNameOfTheAutomaticLog) {
  EXPECT_EQ(LogFolder("C:\\Line 3\\Station\\").string(), "C:\\RuzodiLogS");
  EXPECT_EQ(LogFolder("d:/station/").string(), "d:/RuzodiLogS");
  EXPECT_EQ(LogFolder("/opt/tamselgp/").string(), "/opt/tamselgp/RuzodiLogS");
  EXPECT_EQ(AutoLogFileName("2021-6-19", "22:22:17"), "Ruzodi_2021_6_19_22_22_17.log");
  EXPECT_EQ(AutoLogFileName("19/06/2021", "10:22:17 PM"), "Ruzodi_19_06_2021_10_22_17_PM.log");
}

TEST_F(LogWriterTest, AnAutomaticLogNeedsMoreThanSixLines) {
  LogConfig config;
  EXPECT_TRUE(WriteLogFile(config, Lines(PaneLines(6)), AppDir(), clock).message.empty());
  EXPECT_FALSE(std::filesystem::exists(AutoLog()));
  EXPECT_TRUE(WriteLogFile(config, Lines(PaneLines(7)), AppDir(), clock).message.empty());
  EXPECT_EQ(testing::ReadFile(AutoLog()), Joined(PaneLines(7)));

  config.enabled = false;
  std::filesystem::remove(AutoLog());
  WriteLogFile(config, Lines(PaneLines(20)), AppDir(), clock);
  EXPECT_FALSE(std::filesystem::exists(AutoLog()));
}

TEST_F(LogWriterTest, CustomerModesReplaceOrAppend) {
  const std::filesystem::path named = dir.path() / "line.log";
  LogConfig config{true, LogCreation::Customer, CustomerFileMode::Append, named.string()};
  ASSERT_TRUE(WriteLogFile(config, Lines(PaneLines(2)), AppDir(), clock).message.empty());
  EXPECT_EQ(testing::ReadFile(named), "Quorix Log File!\r\n" + Joined(PaneLines(2)))
      << "a new appended log opens with its header";
  WriteLogFile(config, Lines(PaneLines(3)), AppDir(), clock);
  EXPECT_EQ(testing::ReadFile(named), "Quorix Log File!\r\n" + Joined(PaneLines(2)) + Joined(PaneLines(3)));

  for (CustomerFileMode mode : {CustomerFileMode::NewFile, CustomerFileMode::Overwrite}) {
    config.customerMode = mode;
    WriteLogFile(config, Lines(PaneLines(1)), AppDir(), clock);
    EXPECT_EQ(testing::ReadFile(named), Joined(PaneLines(1)));
  }
  config.customerFileName.clear();
  EXPECT_TRUE(WriteLogFile(config, Lines(PaneLines(9)), AppDir(), clock).message.empty());
  EXPECT_FALSE(std::filesystem::exists(AutoLog()));
}

TEST_F(LogWriterTest, FailuresAreReportedAsEachModeSays) {
  dir.Write("RuzodiLogS", "a file where the log folder should be");
  LogWriteOutcome outcome = WriteLogFile(LogConfig{}, Lines(PaneLines(7)), AppDir(), clock);
  EXPECT_EQ(outcome.message, "Write Log File error!");
  EXPECT_FALSE(outcome.resaveConfig);

  const std::filesystem::path folder = dir.path() / "a folder";
  std::filesystem::create_directory(folder);
  LogConfig config{true, LogCreation::Customer, CustomerFileMode::Overwrite, folder.string()};
  outcome = WriteLogFile(config, Lines(PaneLines(1)), AppDir(), clock);
  EXPECT_NE(outcome.message.find("a folder"), std::string::npos) << outcome.message;

  config.customerMode = CustomerFileMode::Append;
  outcome = WriteLogFile(config, Lines(PaneLines(1)), AppDir(), clock);
  EXPECT_TRUE(outcome.message.empty()) << "an appending log fails silently";
  EXPECT_TRUE(outcome.resaveConfig);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(LogWriterTest, LinesThatLeftThePaneComeFirstAndCountTowardTheMinimum) {
  LineSpill spill;
  const std::vector<std::string> older = PaneLines(4);
  spill.Add(older);
  const std::vector<std::string> recent = {"> now 1", "> now 2", "> now 3"};
  ASSERT_TRUE(WriteLogFile(LogConfig{}, {&spill, recent}, AppDir(), clock).message.empty());
  EXPECT_EQ(testing::ReadFile(AutoLog()), Joined(older) + Joined(recent));

  spill.Clear();
  std::filesystem::remove(AutoLog());
  WriteLogFile(LogConfig{}, {&spill, recent}, AppDir(), clock);
  EXPECT_FALSE(std::filesystem::exists(AutoLog())) << "a cleared spill holds nothing for the log";
}

}  // namespace
}  // namespace tamselgp::log
