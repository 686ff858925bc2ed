/*
 * Exercises what the station does when its window is first shown, and what it does on close. Each
 * test writes files into the fixture's program and working folders and starts the station. It then
 * checks the pane lines, the messages recorded by the fake prompter, the shared state, the
 * window's controls and the files left on disk. Start-up greets, reports a missing firmware file,
 * deletes a stale result file, resets state and arms the first scan, reads the command line and
 * loads the log configuration. Closing writes the pane to a log file after the ports are closed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "operations/operation_starters.h"
#include "support/link_frames.h"
#include "support/log_folder.h"
#include "support/station_fixture.h"

namespace tamselgp::app {
using window::ControlDefOf;
using window::ControlId;
using window::ToolbarButtons;
namespace {

using testing::Frame;
using testing::Reply;
using testing::StationFixture;

/// Channel 0 on a station not yet started: its unit answers with its identity, then passes a download,
/// `count` times over, each counted.
void CompleteDownloads(Station& core, testing::FakeSerialPort& port, int count) {
  StationTestAccess station(core);
  // The identity reply goes first, so channel 0 has a unit when the downloads start.
  port.Feed(Frame(testing::IdentifyReply("TamselGP8800")));
  const int channels[] = {0};
  for (int i = 0; i < count; ++i) {
    station.Engine().Start(
        channels, operations::StartDownload,
        {.busy = operations::StartRule::Busy::Restart, .sequence = operations::StartRule::Sequence::Keep});
    // Acknowledges each request until the channel is no longer busy; the bound of 1000 replies
    // keeps a channel that never finishes from hanging the test.
    for (int reply = 0; reply < 1000 && core.Channel(0).Busy; ++reply) port.Feed(Frame(Reply({0x06})));
  }
  // The passes are confirmed once after the loop; CommandLineTest expects DownloadOkCount to read
  // 7 after seven rounds.
  station.Engine().ConfirmPendingPasses();
}

class StartupTest : public StationFixture {};

const std::string kGreeting = "> 2026/12/13 18:37:04 Hello TamselStudio User!------2026/12/13,18:37:04";
const std::string kFirmwareMissingLine = "> 2026/12/13 18:37:04 File of \"Kelvane.FWR\" is not Found!";

TEST_F(StartupTest, GreetsThenReportsMissingFirmwareOnceEvenWhenItLiesBesideTheProgram) {
  appDir.Write("Kelvane.FWR", "firmware beside the program, not in the working folder");
  Start();
  const auto& lines = station->Core().Log().Lines();
  // Only the greeting and the missing-firmware line appear: the copy in the program folder does
  // not count, since, as the next test shows, the firmware is found in the working folder.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kGreeting);
  EXPECT_EQ(lines[1], kFirmwareMissingLine);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "文件\"Kelvane.FWR\"没有找到，请确认！");
  EXPECT_FALSE(station->Core().Firmware().Ready);

  Start();  // the window is shown once; a second show runs nothing
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(station->Core().Log().Lines().size(), 2u);
}

TEST_F(StartupTest, FirmwareInWorkingFolderRaisesNoBox) {
  workDir.Write("Kelvane.FWR", "x");
  Start();
  // With the firmware found, start-up raises no message box and adds nothing after the greeting.
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_EQ(station->Core().Log().Lines(), std::vector<std::string>{kGreeting});
}

TEST_F(StartupTest, DeletesStaleResultFileInProgramFolderOnly) {
  const auto stale = appDir.Write("ResDW.Txt", "Download Success\r\n");
  const auto elsewhere = workDir.Write("ResDW.Txt", "not ours");
  Start();
  // Only the program folder's result file is deleted; a file of the same name in the working
  // folder survives.
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(elsewhere));
  // AppDir is stored with a trailing separator.
  EXPECT_EQ(station->Core().State().AppDir.back(), std::filesystem::path::preferred_separator);
}

TEST_F(StartupTest, WithADataFolderTheSettingsStayInTheProgramFolderAndTheResultsAndLogsMove) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  // An installed station: settings from the settings folder, the result file, the record and the logs
  // in the data folder, nothing of them in the settings folder.
  testing::TempDir dataDir;
  // The log configuration names line.log as the customer file; reading it back shows the settings
  // still come from the program folder.
  appDir.Write("GenLogX.cfg", "[ConfigLog]\nEnLog\nCustomer\nCusDef2\nSpcFile=line.log\n[EndCfg]\n");
  const auto stale = dataDir.Write("ResDW.Txt", "Download Success\r\n");
  const auto settingsResult = appDir.Write("ResDW.Txt", "not the data folder's");
  StartupContext context = Context();
  // The data folder is given through the start-up context before FormShow runs.
  context.dataDir = dataDir.path().string();
  station->FormShow(context);
  EXPECT_EQ(station->LogConfig().Config().customerFileName, "line.log");
  // The stale result file is deleted in the data folder, while the one in the program folder is
  // left alone.
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(settingsResult));
  EXPECT_EQ(station->Core().Recorder().File(), dataDir.path() / "RuzodiLogS" / "production-record.jsonl");
  EXPECT_EQ(station->Core().State().DataDir.back(), std::filesystem::path::preferred_separator);

  // The dialog callback switches logging on with automatic creation, so closing the station writes
  // a log whose folder can be checked.
  prompter.onDialog = [&](platform::DialogId) {
    station->LogConfig().CheckBoxLogClick(true);
    station->LogConfig().RadioGrpCreatClick(log::LogCreation::Automatic);
    return platform::DialogResult::Ok;
  };
  station->Activate(ControlId::ConfigLogFile1);
  for (int i = 0; i < 7; ++i) station->Core().AppendInfo("line " + std::to_string(i));
  station->FormClose();
  EXPECT_TRUE(std::filesystem::is_directory(dataDir.path() / "RuzodiLogS"));
  EXPECT_FALSE(std::filesystem::exists(appDir.path() / "RuzodiLogS"));
}

TEST_F(StartupTest, ResetsStateAndArmsTheFirstScan) {
  // These values are set before Start so the test can see start-up put them back: AreaFlags to 0
  // and the image byte to 0xFF.
  Writable().Settings().AreaFlags = 0x8F;
  Writable().Images().MainFlashImage[0x1234] = 0;
  // Channel 3 as a run leaves it: its unit upgraded (no longer Upgrading), and an erase still running.
  link::FirmwareImage& firmware = Writable().Firmware();
  firmware.End = 4096;  // one block
  firmware.Ready = true;
  const int three[] = {3};
  // A one-block upgrade: the 0x06 reply acknowledges the block, and the identify reply is the unit
  // answering with its new firmware.
  Writable().Engine().StartUpgrades(three);
  ports[3].Feed(Frame(Reply({0x06})));                           // the block
  ports[3].Feed(Frame(testing::IdentifyReply("TamselGP8800")));  // the new firmware answers
  // The erase is started after the upgrade, so channel 3 is busy and no longer upgrading when
  // Start runs.
  Writable().Engine().Start(three, operations::StartErase, {.busy = operations::StartRule::Busy::Skip});
  ASSERT_EQ(station->Core().Channel(3).Busy, 1);
  ASSERT_EQ(station->Core().Channel(3).Upgrading, 0);
  Start();
  EXPECT_EQ(random.seeded, 1);
  EXPECT_EQ(station->Core().Settings().AreaFlags, 0);
  EXPECT_EQ(station->Core().Settings().ClockIndex, 2);
  EXPECT_EQ(station->Core().Images().MainFlashImage[0x1234], 0xFF);
  EXPECT_EQ(station->Core().Chip().MainFlashEnd, 0xFFFFFFFFu);
  EXPECT_EQ(station->Core().Config().Bytes[0], 0xFF);
  // Start-up ends the running erase and sets Upgrading back to 1.
  EXPECT_EQ(station->Core().Channel(3).Busy, 0);
  EXPECT_EQ(station->Core().Channel(3).Upgrading, 1);
  // Eight programmers are assumed until the first scan, which is left pending with both timers
  // running.
  EXPECT_EQ(station->Core().State().ProgrammerCount, 8);
  EXPECT_TRUE(station->Core().State().ScanPending);
  EXPECT_TRUE(station->Core().SearchTimerEnabled());
  EXPECT_TRUE(station->Core().SupervisionTimerEnabled());
  EXPECT_FALSE(station->Window().Visible(ControlId::TabDataFlash));
  EXPECT_EQ(station->Window().ItemIndex(ControlId::PageControlPrg), 3);
  EXPECT_EQ(station->Window().ItemIndex(ControlId::ViewPage), 0);
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;  // "PROJECT" stands for an existing project file
  bool commandLineMode;
  bool downloadOnly;
};

class CommandLineTest : public StationFixture, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, RecordsModeAndHidesTheOperationButtons) {
  // The file is no real project, yet its load attempt still shows up in the pane.
  const auto project = workDir.Write("line.pqx", "project");
  workDir.Write("Kelvane.FWR", "");  // a download-only run without it would end before the command line
  std::vector<std::string> arguments = GetParam().arguments;
  for (auto& argument : arguments) {
    if (argument == "PROJECT") argument = project.string();
  }
  // Seven counted downloads before start-up let the test see whether a command-line start clears
  // the count to 0.
  CompleteDownloads(*core, ports[0], 7);
  ASSERT_EQ(station->Core().Engine().DownloadOkCount(), 7);
  Start(arguments);

  const SharedState& state = station->Core().State();
  EXPECT_EQ(state.CommandLineMode, GetParam().commandLineMode);
  EXPECT_EQ(state.DownloadOnlyMode, GetParam().downloadOnly);
  EXPECT_EQ(state.CommandLineProject, arguments.empty() ? "" : arguments[0]);
  EXPECT_EQ(station->Core().Engine().DownloadOkCount(), GetParam().commandLineMode ? 0 : 7);
  for (ControlId button : ToolbarButtons()) {
    // In command-line mode only Exit, Open Project, Download and Config stay visible; otherwise
    // every toolbar button is shown.
    const bool hidden = GetParam().commandLineMode && button != ControlId::SpdBtnExit &&
                        button != ControlId::SpdBtnOpnPrj && button != ControlId::SpdBtnDownLoad &&
                        button != ControlId::SpdBtnCfg;
    EXPECT_EQ(station->Window().Visible(button), !hidden) << ControlDefOf(button).name;
  }
  // An existing project is opened at once (this one is no project: the reader says so); none is missing.
  int opened = 0;
  for (const auto& line : station->Core().Log().Lines()) {
    // The comparison adds 0 or 1 for each line that reports loading this project.
    opened += line.find("Load Quorix Project file of \"" + project.string() + "\"") != std::string::npos;
    EXPECT_EQ(line.find(project.string() + "\" is not Found!"), std::string::npos);
  }
  // Exactly one load line when the first argument is the project, and none otherwise.
  EXPECT_EQ(opened, !arguments.empty() && arguments[0] == project.string() ? 1 : 0);
}

// Any case of "off" as the second argument turns on download-only mode, and anything else there
// leaves it off. A third argument is ignored, and "OFF" alone is taken as the project path.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest,
                         ::testing::Values(CommandLineCase{"None", {}, false, false},
                                           CommandLineCase{"ProjectOnly", {"PROJECT"}, true, false},
                                           CommandLineCase{"OffUpper", {"PROJECT", "OFF"}, true, true},
                                           CommandLineCase{"OffLower", {"PROJECT", "off"}, true, true},
                                           CommandLineCase{"OffMixed", {"PROJECT", "Off"}, true, true},
                                           CommandLineCase{"OtherSecond", {"PROJECT", "ON"}, true, false},
                                           CommandLineCase{"ThirdIgnored", {"PROJECT", "oFF", "whatever"}, true, true},
                                           CommandLineCase{"OffFirstIsAProject", {"OFF"}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, MissingCommandLineProjectIsReportedWithItsPath) {
  const std::string missing = (workDir.path() / "gone.pqx").string();
  workDir.Write("Kelvane.FWR", "");
  Start({missing, "OFF"});
  const auto& lines = station->Core().Log().Lines();
  ASSERT_GE(lines.size(), 2u);
  // The not-found line names the full path and comes just before the pane's last line;
  // download-only mode is set regardless.
  EXPECT_EQ(lines[lines.size() - 2], "> 2026/12/13 18:37:04 File of \"" + missing + "\" is not Found!");
  EXPECT_TRUE(station->Core().State().DownloadOnlyMode);
}

TEST_F(StartupTest, InformationLinesAreMirroredAsTheyAreAppended) {
  std::ostringstream mirror;
  station->Core().EchoLogTo(&mirror);
  Start();
  // The mirror receives each line with a newline as it is appended, in pane order.
  EXPECT_EQ(mirror.str(), kGreeting + "\n" + kFirmwareMissingLine + "\n");
}

TEST_F(StartupTest, LogConfigurationIsLoadedAtStartAndSavedWheneverItsDialogCloses) {
  appDir.Write("GenLogX.cfg", "[ConfigLog]\nEnLog\nCustomer\nCusDef2\nSpcFile=line.log\n[EndCfg]\n");
  Start();
  // The loaded configuration gives Append as the customer file mode and line.log as the file name.
  EXPECT_EQ(station->LogConfig().Config().customerMode, log::CustomerFileMode::Append);
  EXPECT_EQ(station->LogConfig().Config().customerFileName, "line.log");

  // The operator switches the log off and leaves by the close box: the switch is kept all the same.
  prompter.onDialog = [&](platform::DialogId) {
    station->LogConfig().CheckBoxLogClick(false);
    return platform::DialogResult::Closed;
  };
  station->Activate(ControlId::ConfigLogFile1);
  // Saved with CRLF line ends; the only change from the loaded file is DnLog in place of EnLog.
  EXPECT_EQ(testing::ReadFile(appDir.path() / "GenLogX.cfg"),
            "[ConfigLog]\r\nDnLog\r\nCustomer\r\nCusDef2\r\nSpcFile=line.log\r\n[EndCfg]\r\n");
}

TEST_F(StartupTest, ShutdownWritesThePaneToTheLogAfterClosingThePorts) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  Start();
  for (int i = 0; i < 7; ++i) station->Core().AppendInfo("line " + std::to_string(i));
  ports[0].open = true;
  station->FormClose();
  EXPECT_FALSE(ports[0].open);
  const std::filesystem::path folder = appDir.path() / "RuzodiLogS";
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  // Takes the first entry of the folder, which relies on the run leaving a single log file there.
  const auto log = std::filesystem::directory_iterator(folder)->path();
  EXPECT_EQ(log.filename().string(), "Ruzodi_" + std::string("2026_12_13_18_37_04.log"));
  std::string expected;
  // The log holds every pane line in order, each ended by CRLF.
  for (const std::string& line : station->Core().Log().Lines()) expected += line + "\r\n";
  EXPECT_EQ(testing::ReadFile(log), expected);
}

TEST_F(StartupTest, InACommandLineRunEveryBoxAlsoGoesToThePane) {
  Start({(workDir.path() / "gone.pqx").string()});
  const std::string box = "文件\"Kelvane.FWR\"没有找到，请确认！";
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, box);
  const auto& lines = station->Core().Log().Lines();
  // In a command-line run the box text is also appended to the pane with the usual prefix.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "> 2026/12/13 18:37:04 " + box), lines.end());

  station->Activate(ControlId::DoFirmwareUpgrade1);
  // With no unit connected, the upgrade command only adds a pane line.
  EXPECT_EQ(lines.back(), "> 2026/12/13 18:37:04 No Device is Connected!");
}

TEST_F(StartupTest, ThePaneStaysBoundedAndTheLogStillGetsEveryLine) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  Start();
  const std::size_t total = 3 * OperatorLog::kShownLines;
  std::size_t highest = 0;
  for (std::size_t i = 0; i < total; ++i) {
    station->Core().AppendInfo("babble " + std::to_string(i));
    highest = std::max(highest, station->Core().Log().Lines().size());
  }
  // Appending three screens' worth of lines never lets the pane reach kShownLines plus kSpillBatch
  // lines, and the newest line stays last.
  EXPECT_LT(highest, OperatorLog::kShownLines + OperatorLog::kSpillBatch);
  EXPECT_EQ(station->Core().Log().Lines().back(), "> 2026/12/13 18:37:04 babble " + std::to_string(total - 1));
  station->FormClose();
  const auto log = std::filesystem::directory_iterator(appDir.path() / "RuzodiLogS")->path();
  const std::string text = testing::ReadFile(log);
  // rfind at position 0 is a prefix test: the greeting must open the log file even though it has
  // long since left the pane.
  EXPECT_EQ(text.rfind(kGreeting + "\r\n", 0), 0u) << "the first line of the run leads the log";
  std::size_t lines = 0;
  // Counts every occurrence of "babble ", so each appended line, whether spilled or still shown,
  // must be in the file.
  for (std::size_t at = text.find("babble "); at != std::string::npos; at = text.find("babble ", at + 1)) ++lines;
  EXPECT_EQ(lines, total);
  EXPECT_NE(text.find("babble " + std::to_string(total - 1) + "\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tamselgp::app
