// The log configuration: the dialog's control rules and the configuration file.
#include <gtest/gtest.h>

#include "log/log_config_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "window/dialogs/log_config_dialog.h"

namespace tamselgp::log {
namespace {

using window::LogConfigDialog;

// Fixture shared by the tests. Members are built in declaration order, so the prompter exists
// before the dialog that is given it. The file is GenLogX.cfg inside a fresh temporary folder.
class LogConfigTest : public ::testing::Test {
 protected:
  testing::FakePrompter prompter;
  LogConfigDialog dialog{prompter};
  testing::TempDir dir;
  std::filesystem::path file = dir.path() / "GenLogX.cfg";
};

// One loading case. A default-built LogConfig as the expected value is the configuration that a
// freshly made dialog reports.
struct FileCase {
  std::string name;
  std::string content;  // empty: no file
  LogConfig expected;
};

TEST_F(LogConfigTest, TheFileSetsTheControlsThroughTheirHandlers) {
  const std::string kDefaultName(kDefaultCustomerFileName);
  // Cases in order. The header must be the exact first line. CRLF line ends are read like LF.
  // `{false}` sets only enabled. SpcFile sets the name without choosing Customer. CusDef2 before
  // Customer is undone, so the mode goes back to NewFile. Lines after [EndCfg] are ignored.
  // Keywords must match case and spacing exactly, so the last case changes nothing.
  const std::vector<FileCase> cases = {
      {"no file", "", {}},
      {"first line is not the section", "EnLog\n[ConfigLog]\nDnLog\n[EndCfg]\n", {}},
      {"switched off", "[ConfigLog]\r\nDnLog\r\n[EndCfg]\r\n", {false}},
      {"neither System nor Customer",
       "[ConfigLog]\nEnLog\nSpcFile=x.log\n[EndCfg]\n",
       {true, LogCreation::Automatic, CustomerFileMode::NewFile, "x.log"}},
      {"customer appending",
       "[ConfigLog]\nEnLog\nCustomer\nCusDef2\nSpcFile=/var/log/line 3.log\n[EndCfg]\n",
       {true, LogCreation::Customer, CustomerFileMode::Append, "/var/log/line 3.log"}},
      {"customer after the mode resets it",
       "[ConfigLog]\nCusDef2\nCustomer\n[EndCfg]\n",
       {true, LogCreation::Customer, CustomerFileMode::NewFile, kDefaultName}},
      {"nothing after the end is read",
       "[ConfigLog]\nCustomer\n[EndCfg]\nDnLog\n",
       {true, LogCreation::Customer, CustomerFileMode::NewFile, kDefaultName}},
      {"keywords are exact", "[ConfigLog]\ndnlog\n DnLog\nCustomer \n[EndCfg]\n", {}},
  };
  // Each case gets its own prompter and dialog, and the file is removed first, so nothing from an
  // earlier case can leak into this one.
  for (const FileCase& c : cases) {
    testing::FakePrompter freshPrompter;
    LogConfigDialog fresh(freshPrompter);
    std::filesystem::remove(file);
    if (!c.content.empty()) dir.Write("GenLogX.cfg", c.content);
    // Loading works by clicking the dialog's handlers. This is why the dialog's own rules apply:
    // Customer resets the mode, as the sixth case shows.
    LoadLogConfig(file, fresh);
    const LogConfig& got = fresh.Config();
    EXPECT_EQ(got.enabled, c.expected.enabled) << c.name;
    EXPECT_EQ(got.creation, c.expected.creation) << c.name;
    EXPECT_EQ(got.customerMode, c.expected.customerMode) << c.name;
    EXPECT_EQ(got.customerFileName, c.expected.customerFileName) << c.name;
  }
}

// Round trip. FormClose saves and reports success. A second dialog then loads the same file and
// gets back the mode, the creation choice and a name with backslashes and Chinese characters.
TEST_F(LogConfigTest, ASavedConfigurationReadsBackTheSame) {
  dialog.RadioGrpCreatClick(LogCreation::Customer);
  dialog.RadioGrpModClick(CustomerFileMode::Append);
  dialog.SetCustomerFileName("D:\\logs\\线体1.log");
  ASSERT_TRUE(dialog.FormClose(file));
  testing::FakePrompter otherPrompter;
  LogConfigDialog next(otherPrompter);
  LoadLogConfig(file, next);
  EXPECT_EQ(next.Config().creation, LogCreation::Customer);
  EXPECT_EQ(next.Config().customerMode, CustomerFileMode::Append);
  EXPECT_EQ(next.Config().customerFileName, "D:\\logs\\线体1.log");

  // With logging off and Automatic chosen, the saved text has DnLog and System and no customer
  // lines. Every line ends in CRLF.
  dialog.CheckBoxLogClick(false);
  dialog.RadioGrpCreatClick(LogCreation::Automatic);
  EXPECT_EQ(LogConfigText(dialog.Config()), "[ConfigLog]\r\nDnLog\r\nSystem\r\n[EndCfg]\r\n");
}

TEST_F(LogConfigTest, ControlRulesAndTheNameCheckOfOk) {
  EXPECT_TRUE(dialog.CreationEnabled());
  EXPECT_FALSE(dialog.CustomerControlsEnabled());
  dialog.RadioGrpModClick(CustomerFileMode::Overwrite);
  dialog.RadioGrpCreatClick(LogCreation::Customer);
  EXPECT_TRUE(dialog.CustomerControlsEnabled());
  EXPECT_EQ(dialog.Config().customerMode, CustomerFileMode::NewFile);
  dialog.CheckBoxLogClick(false);
  EXPECT_FALSE(dialog.CreationEnabled());
  EXPECT_FALSE(dialog.CustomerControlsEnabled());
  // Turning logging back on restores the customer controls, because the creation choice stayed
  // Customer.
  dialog.CheckBoxLogClick(true);
  EXPECT_TRUE(dialog.CreationEnabled());
  EXPECT_TRUE(dialog.CustomerControlsEnabled());

  // The queued answer is what the file request returns. Only the first click finds one. The second
  // click gets none, which counts as a cancel.
  prompter.Choose("/srv/line/today.Txt");
  dialog.SpeedButtonOPClick();
  EXPECT_EQ(dialog.Config().customerFileName, "/srv/line/today.Txt");
  ASSERT_EQ(prompter.fileRequests.size(), 1u);
  EXPECT_EQ(prompter.fileRequests[0].filters[0].description, "All Log Files(*.Log,*.Txt)");
  dialog.SpeedButtonOPClick();  // cancelled: the name stays
  EXPECT_EQ(dialog.Config().customerFileName, "/srv/line/today.Txt");

  // Pressing OK with an empty customer name is refused. The name field takes focus and exactly one
  // message is shown.
  dialog.SetCustomerFileName("");
  EXPECT_FALSE(dialog.OKClick());
  EXPECT_TRUE(dialog.FocusNameEdit());
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "请输入有效的Log文件名称！");
  dialog.RadioGrpCreatClick(LogCreation::Automatic);
  EXPECT_TRUE(dialog.OKClick()) << "an automatic log needs no name";
}

}  // namespace
}  // namespace tamselgp::log
