// The station core against simulated units in one process: the search, discovery and the receive path
// end to end, with the units' faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "chip/chip_table.h"

#include "app/station.h"
#include "link/firmware_packer.h"
#include "operations/operation_starters.h"
#include "operations/step_budget.h"
#include "platform/mt_random.h"
#include "sim/simulated_port.h"
#include "sim/target_chip.h"
#include "support/fake_platform.h"
#include "support/log_folder.h"
#include "support/station_fixture.h"
#include "support/station_test_access.h"
#include "support/temp_dir.h"
#include "window/station_window.h"

namespace tamselgp::sim {
namespace {

class StationWithUnitsTest : public ::testing::Test {
 protected:
  /// Starts a station whose channels are wired to units with these behaviours, named in ConfigKvd.ini.
  void Start(const std::vector<UnitBehaviour>& behaviours, std::vector<std::string> arguments = {},
             const std::string& firmware = "") {
    rack = std::make_unique<UnitRack>(behaviours);
    app::StationPorts ports{clock, prompter, random, sleeper, catalog};
    std::string settings = "units\n[Connection]\nTOTDEV=" + std::to_string(behaviours.size()) + "\n";
    for (int i = 1; i <= rack->Size(); ++i) {
      ports.serialPorts[static_cast<std::size_t>(i - 1)] = &rack->Port(i);
      settings += "DEV" + std::to_string(i) + "=SIM" + std::to_string(i) + "\n";
    }
    appDir.Write("ConfigKvd.ini", settings);
    workDir.Write("Kelvane.FWR", firmware);
    core = std::make_unique<app::Station>(ports);
    station = std::make_unique<window::StationWindow>(*core);
    station->FormShow({appDir.path().string(), std::move(arguments), workDir.path()});
  }

  /// One Timer2 tick, then everything the units answer.
  void Tick() {
    core->SearchTick();
    rack->DeliverAll();
  }

  /// Timer1 ticks, each followed by what the units answer, until every pass waiting for its units to keep
  /// quiet for a moment has been told (a download's then counted, its unit restarted).
  void Settle() {
    for (int tick = 0; tick < operations::kConfirmTicksMax; ++tick) {
      core->SupervisionTick();
      rack->DeliverAll();
    }
  }

  int LinesContaining(const std::string& text) const {
    int count = 0;
    for (const std::string& line : core->Log().Lines()) count += line.find(text) != std::string::npos;
    return count;
  }

  void SelectPart(const std::string& part) { testing::SelectPart(*station, part); }

  /// Loads a binary main file of `size` patterned bytes at the main flash's first address.
  void LoadPattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 8) + 3);
    workDir.Write("object.bin", bytes);
    core->LoadMainFile((workDir.path() / "object.bin").string(), app::LoadMode::First, core->Chip().MainFlashStart);
    ASSERT_TRUE(core->State().ObjectLoaded);
  }

  /// The station's main image over the selected chip's main flash.
  std::vector<std::uint8_t> MainArea() const {
    const auto& image = core->Images().MainFlashImage;
    return {image.begin() + core->Chip().MainFlashStart, image.begin() + core->Chip().MainFlashEnd + 1};
  }

  std::vector<std::uint8_t> ChipMain(int unit, std::size_t size) {
    const auto area = rack->Unit(unit).Operations().Chip().Area(ChipArea::Main);
    return {area.begin(), area.begin() + static_cast<std::ptrdiff_t>(size)};
  }

  /// Runs Timer1 ticks, each 30 ms of the units' time, until the condition holds; the number of ticks it
  /// took, or -1 after `limit`.
  int TicksUntil(const std::function<bool()>& condition, int limit = 5000) {
    for (int ticks = 0; ticks <= limit; ++ticks) {
      if (condition()) return ticks;
      core->SupervisionTick();
      rack->Elapse(std::chrono::milliseconds(30));
      rack->DeliverAll();
    }
    return -1;
  }

  /// A project saved by a station of its own (no units) for the part, with a patterned main file of
  /// `size` bytes; returns the main area it holds.
  std::vector<std::uint8_t> MakeProject(const std::filesystem::path& path, const std::string& part, std::size_t size) {
    testing::TempDir ownDir;
    app::Station makerCore({clock, prompter, random, sleeper, catalog});
    window::StationWindow maker(makerCore);
    maker.FormShow({ownDir.path().string(), {}, workDir.path()});
    testing::SelectPart(maker, part);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + (i >> 9) + 5);
    workDir.Write("project.bin", bytes);
    makerCore.LoadMainFile((workDir.path() / "project.bin").string(), app::LoadMode::First,
                           makerCore.Chip().MainFlashStart);
    EXPECT_TRUE(maker.CollectSettings());
    EXPECT_TRUE(makerCore.SaveProject(path.string()));
    prompter.messages.clear();
    const auto& image = makerCore.Images().MainFlashImage;
    return {image.begin() + makerCore.Chip().MainFlashStart, image.begin() + makerCore.Chip().MainFlashEnd + 1};
  }

  int TicksUntilAllFound() {
    for (int ticks = 1; ticks <= 50; ++ticks) {
      Tick();
      if (!core->SearchTimerEnabled()) return ticks;
    }
    return -1;
  }

  std::filesystem::path ResultFile() const { return appDir.path() / "ResDW.Txt"; }

  /// A download-only run on `units` sound units, all found, with an object loaded: the window as it is
  /// before the operator presses Download.
  void StartDownloadOnlyLine(int units) {
    station.reset();  // before the units it uses
    core.reset();
    Start(std::vector<UnitBehaviour>(units));
    Tick();
    ASSERT_EQ(core->State().FoundCount, units);
    app::StationTestAccess(*core).State().DownloadOnlyMode = true;
    SelectPart("R7F701401xxxx");
    LoadPattern(8 * 1024);
  }

  testing::FakeClock clock;
  testing::FakePrompter prompter;
  testing::FakeRandom random;
  testing::FakeSleeper sleeper;
  testing::FakePortCatalog catalog;
  testing::TempDir appDir;
  testing::TempDir workDir;
  std::unique_ptr<UnitRack> rack;
  std::unique_ptr<app::Station> core;
  std::unique_ptr<window::StationWindow> station;  // the main window over the core
};

UnitBehaviour With(void (*apply)(UnitBehaviour&)) {
  UnitBehaviour behaviour;
  apply(behaviour);
  return behaviour;
}

TEST_F(StationWithUnitsTest, FourUnitsAreFoundAndTimer2SwitchesOff) {
  Start(std::vector<UnitBehaviour>(4));
  Tick();
  EXPECT_EQ(core->State().FoundCount, 4);
  EXPECT_EQ(LinesContaining("找到设备：TamselGP8800 V2.07!"), 4);
  EXPECT_TRUE(core->SearchTimerEnabled());
  Tick();
  EXPECT_FALSE(core->SearchTimerEnabled());
  for (int c = 0; c < 4; ++c) EXPECT_EQ(core->Channel(c).Identified, 1);
}

TEST_F(StationWithUnitsTest, TwoInBootModeAndOneSilentOfTen) {
  std::vector<UnitBehaviour> units(10);
  units[1].boot = true;
  units[4].boot = true;
  units[6].silent = true;
  Start(units);
  Tick();
  Tick();
  EXPECT_EQ(core->State().FoundCount, 7);
  // Without a firmware file that start-up accepted, the units in boot mode are passed over in silence.
  EXPECT_EQ(LinesContaining("编程器 2 :"), 0);
  EXPECT_EQ(LinesContaining("编程器 5 :"), 0);
  EXPECT_EQ(LinesContaining("编程器 7 :"), 0);
  EXPECT_TRUE(core->SearchTimerEnabled()) << "three configured units are still missing";
}

TEST_F(StationWithUnitsTest, UnitsInBootModeAreUpgradedAtStartUpAndFoundByTheSearchThatFollows) {
  std::vector<std::uint8_t> image(5000);  // three blocks
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 17 + (i >> 8));
  platform::MtRandom packing;
  const std::vector<std::uint8_t> file = link::PackFirmware(image, packing).value();
  std::vector<UnitBehaviour> units(2);
  units[0].boot = units[1].boot = true;
  Start(units, {}, std::string(file.begin(), file.end()));
  ASSERT_TRUE(core->Firmware().Ready);
  Tick();  // the search; the units answer in boot mode and take the firmware block by block
  EXPECT_EQ(core->State().FoundCount, 0);
  // The units restart into the new firmware and say nothing: the quiet end of the wait completes them.
  EXPECT_GT(TicksUntil([&] { return LinesContaining("Firmware 1 Upgrade Completed!") == 2; }), 0);
  for (int unit = 1; unit <= 2; ++unit) {
    const std::string prefix = "编程器 " + std::to_string(unit) + " : ";
    EXPECT_EQ(LinesContaining(prefix + "开始升级编程器固件......"), 1);
    EXPECT_EQ(LinesContaining(prefix + "Firmware 1 Upgrade Completed!"), 1);
    const std::vector<std::uint8_t>& received = rack->Unit(unit).Operations().Firmware().Image();
    for (std::size_t i = 0; i < image.size(); ++i) {
      if (i % 4 != 3) {
        ASSERT_EQ(received[i], image[i]) << "unit " << unit << ", offset " << i;
      }
    }
  }
  EXPECT_TRUE(sleeper.waits == std::vector<int>{100});
  Tick();  // every channel in use is upgraded: 500 ms, then the search again
  EXPECT_EQ(sleeper.waits, (std::vector<int>{100, 500, 100}));
  EXPECT_EQ(core->State().FoundCount, 2);
  EXPECT_EQ(LinesContaining("找到设备：TamselGP8800 V2.08!"), 2);
  Tick();
  EXPECT_FALSE(core->SearchTimerEnabled());
}

TEST_F(StationWithUnitsTest, LineFaultsDoNotHideAUnit) {
  Start({With([](UnitBehaviour& b) { b.noise = true; }), With([](UnitBehaviour& b) { b.chunked = true; }),
         With([](UnitBehaviour& b) {
           b.noise = true;
           b.chunked = true;
         }),
         With([](UnitBehaviour& b) {
           b.garbageFrame = true;
           b.noise = true;
         })});
  Tick();
  EXPECT_EQ(core->State().FoundCount, 4);
}

TEST_F(StationWithUnitsTest, GarbageFramesAreReportedAndTheNoticesBehindThemArrive) {
  Start({With([](UnitBehaviour& b) { b.garbageFrame = true; })});
  Tick();
  ASSERT_EQ(core->State().FoundCount, 1);
  for (int i = 0; i < 3; ++i) rack->Port(1).ChipCompleted();
  rack->DeliverAll();
  EXPECT_EQ(LinesContaining("编程器 1 : 数据包错误！"), 3) << "one damaged frame before each notice";
  for (int count = 1; count <= 3; ++count) {
    EXPECT_EQ(LinesContaining("编程器 1 : OK=" + std::to_string(count) + ", NG=0."), 1);
  }
}

TEST_F(StationWithUnitsTest, WrongIdentityIsReportedNotFound) {
  Start({With([](UnitBehaviour& b) { b.wrongIdentity = true; })});
  Tick();
  EXPECT_EQ(core->State().FoundCount, 0);
  EXPECT_EQ(LinesContaining("编程器 1 : 未找到设备!"), 1);
  EXPECT_EQ(station->Window().Text(window::ControlId::InfoPanel), "未找到设备！");
}

TEST_F(StationWithUnitsTest, DiscoveryDoesNotLookAtTheIdentifyReplysCheckWord) {
  Start({With([](UnitBehaviour& b) { b.badCheckWord = true; })});
  Tick();
  EXPECT_EQ(core->State().FoundCount, 1);
}

TEST_F(StationWithUnitsTest, HangUpForgetsOneUnitAndTheOthersGoOn) {
  Start({{}, With([](UnitBehaviour& b) { b.hangUpAfterFrames = 1; }), {}});
  Tick();
  EXPECT_EQ(core->State().FoundCount, 3);
  EXPECT_EQ(core->Channel(1).Identified, 0) << "identified, then the line dropped";
  EXPECT_FALSE(rack->Port(2).IsOpen());
  rack->Port(1).ChipCompleted();
  rack->Port(3).ChipCompleted();
  rack->DeliverAll();
  EXPECT_EQ(LinesContaining("编程器 1 : OK=1, NG=0."), 1);
  EXPECT_EQ(LinesContaining("编程器 3 : OK=1, NG=0."), 1);
  EXPECT_EQ(core->Channel(0).Identified, 1);
}

TEST_F(StationWithUnitsTest, RescanFindsTheUnitsAgain) {
  Start(std::vector<UnitBehaviour>(2));
  Tick();
  station->Activate(window::ControlId::BitBtnFindDev);
  rack->DeliverAll();
  EXPECT_EQ(core->State().FoundCount, 2);
  EXPECT_EQ(rack->Unit(1).Counters().identifyRequests, 2);
  EXPECT_EQ(rack->Port(1).Opens(), 2);
}

TEST_F(StationWithUnitsTest, AutoProgramsEveryFoundUnitWithTheLoadedImage) {
  std::vector<UnitBehaviour> units(3);
  units[1].notBlank = true;  // the sequence erases it first
  Start(units);
  Tick();
  ASSERT_EQ(core->State().FoundCount, 3);
  SelectPart("R7F701401xxxx");
  LoadPattern(40 * 1024 + 100);
  station->Activate(window::ControlId::SpdBtnAuto);
  rack->DeliverAll();
  const std::vector<std::uint8_t> image = MainArea();
  for (int unit = 1; unit <= 3; ++unit) {
    EXPECT_TRUE(ChipMain(unit, image.size()) == image) << "unit " << unit;
    EXPECT_EQ(LinesContaining("编程器 " + std::to_string(unit) + " : Chip Verify Success!"), 1) << unit;
  }
  EXPECT_TRUE(prompter.messages.empty());
}

// A line run without a window sends a project's settings as the project stores them, for Auto as for a
// download: a project saved with on-line serial numbering steps its serial number on every Auto and stamps
// it into the image the chips are programmed with.
TEST_F(StationWithUnitsTest, WithoutAWindowAProjectsOnLineSerialNumbersReachTheChips) {
  const auto project = workDir.path() / "serial.PQX";
  {
    testing::TempDir ownDir;
    app::Station makerCore({clock, prompter, random, sleeper, catalog});
    window::StationWindow maker(makerCore);
    maker.FormShow({ownDir.path().string(), {}, workDir.path()});
    testing::SelectPart(maker, "R7F701401xxxx");
    workDir.Write("object.bin", std::string(4096, '\x33'));
    makerCore.LoadMainFile((workDir.path() / "object.bin").string(), app::LoadMode::First,
                           makerCore.Chip().MainFlashStart);
    maker.Window().SetChecked(window::ControlId::CheckBoxSN, true);
    maker.CheckBoxSNClick();
    maker.Window().SetText(window::ControlId::SNEdit, "0x00000010");
    maker.Window().SetText(window::ControlId::GainEdit, "0x01");
    maker.Window().SetText(window::ControlId::AddrEdit, "0x00000100");
    ASSERT_TRUE(maker.CollectSettings());
    // The flag a project keeps from the last one opened: this line numbers its chips on-line.
    app::StationTestAccess(makerCore).State().ProjectFlags = image::kProjectOnlineSerial;
    ASSERT_TRUE(makerCore.SaveProject(project.string()));
  }
  Start(std::vector<UnitBehaviour>(2));
  Tick();
  ASSERT_EQ(core->State().FoundCount, 2);
  station.reset();  // no window: the core reads no controls before a command
  prompter.messages.clear();
  ASSERT_TRUE(core->OpenProject(project.string()));
  ASSERT_TRUE(core->Settings().OnlineSerial);
  for (const std::uint32_t serial : {0x11u, 0x12u}) {
    // Each Auto once the units of the one before are released.
    ASSERT_GE(TicksUntil([&] { return core->Channel(0).Busy == 0 && core->Channel(1).Busy == 0; }), 0);
    core->Run(app::Operation::AutoProgram);
    rack->DeliverAll();
    for (int unit = 1; unit <= 2; ++unit) {
      const std::vector<std::uint8_t> chip = ChipMain(unit, 0x104);
      EXPECT_EQ(std::vector<std::uint8_t>(chip.begin() + 0x100, chip.end()),
                (std::vector<std::uint8_t>{static_cast<std::uint8_t>(serial), 0, 0, 0}))
          << "unit " << unit << ", serial " << serial;
    }
  }
  EXPECT_EQ(LinesContaining("Chip Verify Success!"), 4);
  ASSERT_EQ(prompter.messages.size(), 1u);  // the open's own box, and no other
  EXPECT_EQ(prompter.messages[0].text, "Project File Open Success!");
}

TEST_F(StationWithUnitsTest, ABusyChannelIsSkippedAndDownloadStartsEvenThere) {
  std::vector<UnitBehaviour> units(2);
  units[1].lostReplyOp = UnitOp::Erase;  // unit 2 erases but never answers: its erase keeps running
  Start(units);
  Tick();
  SelectPart("R7F701401xxxx");
  LoadPattern(4 * 1024);
  const int two[] = {1};
  app::StationTestAccess(*core).Engine().Start(two, operations::StartErase,
                                               {.busy = operations::StartRule::Busy::Skip});
  rack->DeliverAll();
  ASSERT_EQ(core->Channel(1).Busy, 1);
  const int linesOf2 = LinesContaining("编程器 2 :");
  station->Activate(window::ControlId::SpdBtnProg);
  rack->DeliverAll();
  const std::vector<std::uint8_t> image = MainArea();
  EXPECT_TRUE(ChipMain(1, image.size()) == image);
  EXPECT_EQ(LinesContaining("编程器 2 :"), linesOf2) << "the busy channel got nothing";
  EXPECT_EQ(ChipMain(2, 16), std::vector<std::uint8_t>(16, kErasedByte));

  station->Activate(window::ControlId::SpdBtnDownLoad);
  rack->DeliverAll();
  Settle();
  EXPECT_EQ(LinesContaining("编程器 2 : Download Success!"), 1) << "a download does not look at the busy flag";
}

TEST_F(StationWithUnitsTest, DownloadOnlyRunWritesTheResultFileOnceEveryUnitHoldsTheDownload) {
  ASSERT_NO_FATAL_FAILURE(StartDownloadOnlyLine(2));
  core->SupervisionTick();
  EXPECT_FALSE(std::filesystem::exists(ResultFile())) << "no download yet";

  station->Activate(window::ControlId::SpdBtnDownLoad);
  rack->DeliverAll();
  EXPECT_FALSE(station->Window().CloseRequested()) << "told once the units have kept quiet for a moment";
  EXPECT_FALSE(std::filesystem::exists(ResultFile()));
  Settle();
  ASSERT_EQ(core->Engine().DownloadOkCount(), 2);
  EXPECT_EQ(testing::ReadFile(ResultFile()), "Download Success\r\n");
  EXPECT_TRUE(station->Window().CloseRequested());
  EXPECT_EQ(core->ExitCode(), 0);
}

// The run ends with the truth as soon as every unit's latest download has ended: a refusal is no reason to
// wait for an operator, and no count of successes stands in for a unit. Each case presses Download twice
// before the supervision tick, as the window allows.
TEST_F(StationWithUnitsTest, DownloadOnlyRunWithAFailedDownloadEndsWith3AndNoResultFile) {
  const struct {
    const char* name;
    const char* firstFaults[2];   // of units 1 and 2 for the first Download, "" for none
    const char* secondFaults[2];  // and for the second
    const char* endLine;
  } cases[] = {
      {"unit 2 refuses every block: unit 1's two passes make as many successes as units found",
       {"", "status=download-block:0x45"},
       {"", "status=download-block:0x45"},
       "The download-only run ends with exit code 3: the download failed on programmer 2."},
      {"unit 1 passes, then fails a new download while unit 2 passes it",
       {"", ""},
       {"status=download:0x45", ""},
       "The download-only run ends with exit code 3: the download failed on programmer 1."},
      {"both refuse the download configuration",
       {"status=download:0x45", "status=download:0x45"},
       {"status=download:0x45", "status=download:0x45"},
       "The download-only run ends with exit code 3: the download failed on programmers 1 and 2."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartDownloadOnlyLine(2));
    for (const auto& faults : {c.firstFaults, c.secondFaults}) {
      for (int unit = 1; unit <= 2; ++unit) {
        UnitBehaviour behaviour;
        ASSERT_TRUE(*faults[unit - 1] == '\0' || ApplyFault(faults[unit - 1], behaviour));
        rack->Unit(unit).SetBehaviour(behaviour);
      }
      station->Activate(window::ControlId::SpdBtnDownLoad);
      rack->DeliverAll();
    }
    ASSERT_FALSE(station->Window().CloseRequested());
    Settle();  // a pass is told once its unit has kept quiet for a moment
    EXPECT_TRUE(station->Window().CloseRequested());
    EXPECT_EQ(core->ExitCode(), 3);
    EXPECT_EQ(core->Log().Lines().back(), "> 2026/12/13 18:37:04 " + std::string(c.endLine));
    EXPECT_FALSE(std::filesystem::exists(ResultFile()));
    core->SupervisionTick();
    EXPECT_EQ(LinesContaining("The download-only run ends"), 1) << "the end is said once";
  }
}

TEST_F(StationWithUnitsTest, AResultFileThatCannotBeWrittenEndsTheRunWith1) {
  ASSERT_NO_FATAL_FAILURE(StartDownloadOnlyLine(1));
  std::filesystem::create_directory(ResultFile());  // a folder in the file's place: no file can go there
  station->Activate(window::ControlId::SpdBtnDownLoad);
  rack->DeliverAll();
  Settle();
  ASSERT_EQ(LinesContaining("编程器 1 : Download Success!"), 1);
  EXPECT_EQ(LinesContaining("The download-only run ends with exit code 1: every unit took the download, but cannot "
                            "write '" +
                            ResultFile().string() + "': "),
            1);
  EXPECT_TRUE(station->Window().CloseRequested());
  EXPECT_EQ(core->ExitCode(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(ResultFile()));
}

// A unit's download that passed but whose production record line could not be written leaves the record
// without it: the run fails as tamselgp-cli run does, and says why.
TEST_F(StationWithUnitsTest, ADownloadMissingFromTheProductionRecordEndsTheRunWith1) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  ASSERT_NO_FATAL_FAILURE(StartDownloadOnlyLine(2));
  const std::filesystem::path record = core->Recorder().File();
  std::filesystem::create_directories(record);  // a folder in the record's place: no line can go there
  station->Activate(window::ControlId::SpdBtnDownLoad);
  rack->DeliverAll();
  Settle();
  ASSERT_EQ(LinesContaining(": Download Success!"), 2);
  const std::string reason = "cannot append to '" + record.string() + "': ";
  EXPECT_EQ(LinesContaining("The production record is not written: " + reason), 1);
  EXPECT_EQ(LinesContaining("The download-only run ends with exit code 1: the production record line of the "
                            "download of programmer 1 was not written: " +
                            reason),
            1);
  EXPECT_EQ(core->ExitCode(), 1);
  EXPECT_TRUE(station->Window().CloseRequested());
  EXPECT_FALSE(std::filesystem::exists(ResultFile()));
}

TEST_F(StationWithUnitsTest, ALostReplyTimesOutAfterItsStepBudgetAndTheOthersPass) {
  std::vector<UnitBehaviour> units(2);
  units[0].lostReplyOp = UnitOp::BlankCheck;
  Start(units);
  Tick();
  SelectPart("R7F701401xxxx");
  station->Activate(window::ControlId::SpdBtnBlankChk);
  rack->DeliverAll();
  EXPECT_EQ(LinesContaining("编程器 2 : Current Chip is blank!"), 1);
  ASSERT_EQ(core->Channel(0).Busy, 1);
  // 15 s and the blank check of the part's 352 KiB
  EXPECT_EQ(TicksUntil([&] { return core->Channel(0).Busy == 0; }),
            operations::StepBudget(link::PendingCode::BlankCheck, core->Chip(), core->Settings()));
  EXPECT_EQ(LinesContaining("编程器 1 : 命令执行操作超时！"), 1);
  EXPECT_EQ(station->Window().Gauge(0).colour, operations::GaugeColour::Red);
  EXPECT_EQ(LinesContaining("编程器 2 : 命令执行操作超时！"), 0);
}

TEST_F(StationWithUnitsTest, AfterAPassedAutoTheChannelIsReleasedWithoutAFailureAndAutoRunsAgain) {
  Start(std::vector<UnitBehaviour>(1));
  Tick();
  SelectPart("R7F701401xxxx");
  LoadPattern(8 * 1024);
  station->Activate(window::ControlId::SpdBtnAuto);
  rack->DeliverAll();
  ASSERT_EQ(LinesContaining("Chip Verify Success!"), 1);
  ASSERT_EQ(core->Channel(0).Busy, 1);
  station->Activate(window::ControlId::SpdBtnAuto);
  rack->DeliverAll();
  EXPECT_EQ(LinesContaining("Chip Verify Success!"), 1) << "the busy channel is skipped";

  EXPECT_EQ(TicksUntil([&] { return core->Channel(0).Busy == 0; }), link::kWatchdogSettledHold);
  EXPECT_EQ(LinesContaining("超时"), 0);
  EXPECT_EQ(station->Window().Gauge(0).colour, operations::GaugeColour::Blue);
  station->Activate(window::ControlId::SpdBtnAuto);
  rack->DeliverAll();
  EXPECT_EQ(LinesContaining("Chip Verify Success!"), 2);
}

/// A part with 2 MiB of main flash, 64 KiB of data flash and 32 KiB of extended flash: a unit a few times
/// slower than typical takes longer than 15 s to erase or verify it.
constexpr const char* kLargePart = "R7F7015613xxx";

TEST_F(StationWithUnitsTest, SlowUnitsPassWithinTheirStepBudgetAndTimeOutPastIt) {
  constexpr int kSilent = -1;
  const struct Case {
    const char* name;
    window::ControlId command;
    link::PendingCode step;
    int slowFactor;
    const char* passLine;  // empty: the step times out
  } cases[] = {
      {"erase of the main flash at twice the typical time, 24.6 s", window::ControlId::SpdBtnErase,
       link::PendingCode::Erase, 2, "Chip has been erased!"},
      {"erase at eight times, 98 s", window::ControlId::SpdBtnErase, link::PendingCode::Erase, 8, ""},
      {"erase on a silent unit", window::ControlId::SpdBtnErase, link::PendingCode::Erase, kSilent, ""},
      {"verify at three times, 24.6 s", window::ControlId::SpdBtnVerify, link::PendingCode::Verify, 3,
       "Chip Verify Success!"},
      {"verify at ten times, 82 s", window::ControlId::SpdBtnVerify, link::PendingCode::Verify, 10, ""},
      {"blank check of every area at ten times, 21.4 s", window::ControlId::SpdBtnBlankChk,
       link::PendingCode::BlankCheck, 10, "Current Chip is blank!"},
      {"blank check at twenty times, 42.9 s", window::ControlId::SpdBtnBlankChk, link::PendingCode::BlankCheck, 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    station.reset();
    core.reset();
    rack.reset();
    Start(std::vector<UnitBehaviour>(1));
    Tick();
    SelectPart(kLargePart);
    LoadPattern(64 * 1024);
    station->Activate(window::ControlId::SpdBtnProg);  // at full speed: the verification has a chip to pass
    rack->DeliverAll();
    ASSERT_EQ(LinesContaining("Programming Success!"), 1);
    if (c.command != window::ControlId::SpdBtnVerify) rack->Unit(1).InsertChip(false);
    UnitBehaviour slow;
    slow.slowFactor = std::max(c.slowFactor, 0);
    slow.silent = c.slowFactor == kSilent;
    rack->Unit(1).SetBehaviour(slow);

    station->Activate(c.command);
    rack->DeliverAll();
    ASSERT_EQ(core->Channel(0).Busy, 1);
    const int budget = operations::StepBudget(c.step, core->Chip(), core->Settings());
    const int ticks = TicksUntil([&] { return core->Channel(0).Busy == 0; });
    if (*c.passLine != '\0') {
      EXPECT_GT(ticks, link::kWatchdogOnStart) << "longer than the fixed part of 15 s";
      EXPECT_LT(ticks, budget);
      EXPECT_EQ(LinesContaining("编程器 1 : " + std::string(c.passLine)), 1);
      EXPECT_EQ(LinesContaining("超时"), 0);
      EXPECT_EQ(station->Window().Gauge(0).colour, operations::GaugeColour::Blue);
    } else {
      EXPECT_EQ(ticks, budget);
      EXPECT_EQ(LinesContaining("编程器 1 : 命令执行操作超时！"), 1);
      EXPECT_EQ(station->Window().Gauge(0).colour, operations::GaugeColour::Red);
    }
  }
}

TEST_F(StationWithUnitsTest, AutoOnASlowUnitPassesAVerificationLongerThanFifteenSeconds) {
  UnitBehaviour slow;
  slow.slowFactor = 2;
  Start({slow});
  Tick();
  SelectPart(kLargePart);
  LoadPattern(64 * 1024);
  station->Activate(window::ControlId::SpdBtnAuto);
  rack->DeliverAll();
  // Blank check and 512 program blocks of 80 ms, then the verification of 2 MiB: 16.4 s.
  ASSERT_GT(TicksUntil([&] { return LinesContaining("编程完成，执行校验......") == 1; }), 0);
  const int verifyTicks = TicksUntil([&] { return LinesContaining("Chip Verify Success!") == 1; });
  EXPECT_GT(verifyTicks, link::kWatchdogOnStart);
  EXPECT_LT(verifyTicks, operations::StepBudget(link::PendingCode::Verify, core->Chip(), core->Settings()));
  EXPECT_EQ(LinesContaining("超时"), 0);
  const std::vector<std::uint8_t> image = MainArea();
  EXPECT_TRUE(ChipMain(1, image.size()) == image);
}

TEST_F(StationWithUnitsTest, ReadingTheMainFlashFillsTheImageAndCountsAsALoadedObject) {
  std::vector<UnitBehaviour> units(1);
  units[0].notBlank = true;
  Start(units);
  Tick();
  SelectPart("R7F701401xxxx");
  ASSERT_FALSE(core->State().ObjectLoaded);
  const std::uint32_t blankSum = core->Sums().MainVerifySum;
  station->Activate(window::ControlId::ReadMainFlash1);
  rack->DeliverAll();
  EXPECT_EQ(LinesContaining("编程器 1 : Main Data has bee read out!"), 1);
  EXPECT_TRUE(core->State().ObjectLoaded);
  const std::vector<std::uint8_t> image = MainArea();
  EXPECT_TRUE(ChipMain(1, image.size()) == image);
  EXPECT_EQ(image[0], 0x12);
  EXPECT_NE(core->Sums().MainVerifySum, blankSum) << "the sums were recomputed over what was read";
}

TEST_F(StationWithUnitsTest, AReadCutShortLeavesTheImageAndItsSumsAsTheyWere) {
  // The unit answers three read requests and drops its line: a read cut short, as a pulled cable does.
  // Half a blank chip in the image, under the sums of the loaded object, would be programmed into the next
  // chips while the verification still compared the old sums.
  Start(std::vector<UnitBehaviour>(1));
  Tick();
  SelectPart("R7F701401xxxx");
  LoadPattern(40 * 1024);
  const std::vector<std::uint8_t> image = MainArea();
  const std::uint32_t sum = core->Sums().MainVerifySum;
  UnitBehaviour cut;
  cut.hangUpAfterFrames = 3;
  rack->Unit(1).SetBehaviour(cut);
  station->Activate(window::ControlId::ReadMainFlash1);
  rack->DeliverAll();
  ASSERT_EQ(core->Channel(0).Identified, 0) << "the line dropped during the read";
  EXPECT_EQ(LinesContaining("Main Data has bee read out!"), 0);
  EXPECT_TRUE(MainArea() == image) << "the blank chip's first blocks were taken into the image";
  EXPECT_EQ(core->Sums().MainVerifySum, sum);
}

TEST_F(StationWithUnitsTest, WhileAReadRunsNothingChangesOrSendsTheImages) {
  // A file loaded during a read would be undone by the read's failure, or mixed with the chip's bytes by
  // its success, while the file line and the sums described the file. A read begun while other units are
  // programmed would change the bytes they are sent.
  Start(std::vector<UnitBehaviour>(2));
  Tick();
  SelectPart("R7F701401xxxx");
  LoadPattern(40 * 1024);
  const std::vector<std::uint8_t> image = MainArea();
  const std::uint32_t sum = core->Sums().MainVerifySum;
  const std::string fileLine = station->Window().Text(window::ControlId::FileInfoEdit);
  rack->Unit(1).SetBehaviour(With([](UnitBehaviour& b) { b.silent = true; }));
  station->Activate(window::ControlId::ReadMainFlash1);
  rack->DeliverAll();
  ASSERT_EQ(core->Channel(0).Busy, 1);

  workDir.Write("other.bin", std::string(1024, '\x42'));
  prompter.Choose((workDir.path() / "other.bin").string());
  station->Activate(window::ControlId::SpdBtnLodMore);
  prompter.Choose((workDir.path() / "other.bin").string());
  station->Activate(window::ControlId::SpdBtnOpen);
  station->Activate(window::ControlId::SpdBtnProg);
  ASSERT_EQ(prompter.messages.size(), 3u);
  for (const auto& message : prompter.messages) {
    EXPECT_EQ(message.text, "A read from the chip is running: wait until it has ended.");
  }
  EXPECT_EQ(core->Channel(1).Busy, 0) << "unit 2 was not programmed";

  // The read times out: the image, its sums and its file line still describe the same bytes.
  EXPECT_GT(TicksUntil([&] { return core->Channel(0).Busy == 0; }), 0);
  EXPECT_TRUE(MainArea() == image);
  EXPECT_EQ(core->Sums().MainVerifySum, sum);
  EXPECT_EQ(station->Window().Text(window::ControlId::FileInfoEdit), fileLine);

  // And the other way round: no read while a unit is being programmed.
  prompter.messages.clear();
  rack->Unit(1).SetBehaviour(UnitBehaviour{});
  rack->Unit(2).SetBehaviour(With([](UnitBehaviour& b) { b.silent = true; }));
  station->Activate(window::ControlId::SpdBtnProg);
  rack->DeliverAll();  // unit 1 is programmed; unit 2 still waits for its first block's answer
  ASSERT_EQ(core->Channel(0).Busy, 0);
  ASSERT_EQ(core->Channel(1).Busy, 1);
  station->Activate(window::ControlId::ReadMainFlash1);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "The images are being sent to the units: wait until those operations have ended.");
  EXPECT_TRUE(MainArea() == image);
}

TEST_F(StationWithUnitsTest, CommandLineRunDownloadsTheProjectToEveryUnitAndEndsWithTheResultFile) {
  const auto project = workDir.path() / "line.PQX";
  const std::vector<std::uint8_t> image = MakeProject(project, "R7F701401xxxx", 6000);
  Start(std::vector<UnitBehaviour>(2), {project.string(), "off"});
  EXPECT_EQ(LinesContaining("Project File Open Success!"), 1) << "opened at start-up";
  ASSERT_GT(TicksUntilAllFound(), 0);
  rack->DeliverAll();
  EXPECT_EQ(LinesContaining("Project File Open Success!"), 2) << "and again once every unit is found";
  Settle();
  EXPECT_EQ(core->Engine().DownloadOkCount(), 2);
  EXPECT_EQ(testing::ReadFile(ResultFile()), "Download Success\r\n");
  EXPECT_TRUE(station->Window().CloseRequested());
  EXPECT_EQ(core->ExitCode(), 0);
  for (int unit = 1; unit <= 2; ++unit) {
    // The restart after the download runs the unit's own pass: its chip now holds the project's image.
    EXPECT_TRUE(ChipMain(unit, image.size()) == image) << unit;
  }
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(StationWithUnitsTest, CommandLineRunWithAFailingUnitWritesNothingAndEndsWith3) {
  const auto project = workDir.path() / "line.PQX";
  MakeProject(project, "R7F701401xxxx", 6000);
  std::vector<UnitBehaviour> units(2);
  ASSERT_TRUE(ApplyFault("status=download:0x45", units[1]));
  Start(units, {project.string(), "OFF"});
  ASSERT_GT(TicksUntilAllFound(), 0);
  rack->DeliverAll();
  // Unit 2 has failed at once; the run ends as soon as unit 1's pass is told, once it has kept quiet.
  const int ticks = TicksUntil([&] { return station->Window().CloseRequested(); }, 200);
  EXPECT_GT(ticks, 0);
  EXPECT_LE(ticks, operations::kConfirmTicksMax + 1);
  EXPECT_EQ(core->Engine().DownloadOkCount(), 1);
  EXPECT_EQ(core->ExitCode(), 3);
  EXPECT_FALSE(std::filesystem::exists(ResultFile()));
  EXPECT_TRUE(prompter.messages.empty()) << "no box waits for an operator";
}

// The run waits 10 s for a unit that does not answer the search, counted from the search and from every
// unit found; an operator's rescan starts the wait again. Then it ends without touching a unit.
TEST_F(StationWithUnitsTest, CommandLineRunEndsWith5WhenAUnitDoesNotAnswerWithin10Seconds) {
  const auto project = workDir.path() / "line.PQX";
  MakeProject(project, "R7F701401xxxx", 6000);
  std::vector<UnitBehaviour> units(3);
  units[1].silent = true;
  Start(units, {project.string(), "OFF"});
  Tick();  // the search: units 1 and 3 answer
  ASSERT_EQ(core->State().FoundCount, 2);
  ASSERT_EQ(TicksUntil([&] { return station->Window().CloseRequested(); }, 200), -1);
  station->Activate(window::ControlId::BitBtnFindDev);  // the operator's rescan, 6 s into the wait
  rack->DeliverAll();
  EXPECT_EQ(TicksUntil([&] { return station->Window().CloseRequested(); }), app::kDownloadOnlyPatienceTicks);
  EXPECT_EQ(core->ExitCode(), 5);
  EXPECT_EQ(core->Log().Lines().back(),
            "> 2026/12/13 18:37:04 The download-only run ends with exit code 5: programmer 2 of 3 not found: no "
            "answer to the search within 10 s.");
  EXPECT_EQ(LinesContaining("Download"), 0);
  EXPECT_FALSE(rack->Unit(1).Operations().Settings().has_value()) << "no download reached a unit";
  EXPECT_FALSE(std::filesystem::exists(ResultFile()));
  EXPECT_TRUE(prompter.messages.empty());
}

// A unit the rescan finds in time completes the set, and the run goes on to the download.
TEST_F(StationWithUnitsTest, CommandLineRunGoesOnWhenARescanFindsTheMissingUnitInTime) {
  const auto project = workDir.path() / "line.PQX";
  MakeProject(project, "R7F701401xxxx", 6000);
  std::vector<UnitBehaviour> units(2);
  units[1].silent = true;
  Start(units, {project.string(), "OFF"});
  Tick();
  ASSERT_EQ(TicksUntil([&] { return station->Window().CloseRequested(); }, app::kDownloadOnlyPatienceTicks - 2), -1);
  rack->Unit(2).SetBehaviour(UnitBehaviour{});
  station->Activate(window::ControlId::BitBtnFindDev);
  rack->DeliverAll();
  Tick();  // all found: the download
  rack->DeliverAll();
  EXPECT_GT(TicksUntil([&] { return station->Window().CloseRequested(); }, operations::kConfirmTicksMax + 1), 0);
  EXPECT_EQ(core->ExitCode(), 0);
  EXPECT_EQ(testing::ReadFile(ResultFile()), "Download Success\r\n");
}

TEST_F(StationWithUnitsTest, AProjectDamagedAfterStartUpIsNotDownloadedAndTheRunEndsWith4) {
  const auto project = workDir.path() / "line.PQX";
  MakeProject(project, "R7F701401xxxx", 6000);
  Start(std::vector<UnitBehaviour>(2), {project.string(), "OFF"});
  ASSERT_TRUE(core->State().ObjectLoaded);
  {
    std::fstream file(project, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(5000);
    file.put('\x5A');
  }
  ASSERT_GT(TicksUntilAllFound(), 0);
  rack->DeliverAll();
  EXPECT_EQ(LinesContaining("Project File Data Has Been Corrupted!"), 1);
  EXPECT_EQ(LinesContaining("The project could not be read: no download was started."), 1);
  EXPECT_EQ(LinesContaining("Download"), 0);
  EXPECT_FALSE(rack->Unit(1).Operations().Settings().has_value()) << "no download reached the unit";
  EXPECT_TRUE(station->Window().CloseRequested());
  EXPECT_EQ(core->ExitCode(), 4);
  EXPECT_EQ(core->Log().Lines().back(),
            "> 2026/12/13 18:37:04 The download-only run ends with exit code 4: the project \"" + project.string() +
                "\" is missing or cannot be read: no unit took a download.");
}

// Without OFF an operator is at the line: the missing project is a box as well as a line.
TEST_F(StationWithUnitsTest, AMissingCommandLineProjectIsReportedAtStartAndWhenTheUnitsAreFound) {
  const std::string missing = (workDir.path() / "gone.PQX").string();
  Start(std::vector<UnitBehaviour>(2), {missing});
  EXPECT_EQ(LinesContaining("File of \"" + missing + "\" is not Found!"), 1);
  ASSERT_GT(TicksUntilAllFound(), 0);
  EXPECT_EQ(LinesContaining("File of " + missing + " is not found!"), 1);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "File of " + missing + " is not found!");
}

}  // namespace
}  // namespace tamselgp::sim
