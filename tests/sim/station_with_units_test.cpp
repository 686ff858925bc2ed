// The station core against simulated units in one process: the search, discovery and the receive path
// end to end, with the units' faults.
#include <gtest/gtest.h>

#include <memory>

#include "app/link_texts.h"
#include "app/station.h"
#include "sim/simulated_port.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace tamselgp::sim {
namespace {

class StationWithUnitsTest : public ::testing::Test {
 protected:
  /// Starts a station whose channels are wired to units with these behaviours, named in ConfigKvd.ini.
  void Start(const std::vector<UnitBehaviour>& behaviours) {
    // Builds the rack of units. Port i is wired to serialPorts[i-1], and ConfigKvd.ini gets TOTDEV
    // plus one DEVi=SIMi line per unit.
    rack = std::make_unique<UnitRack>(behaviours);
    app::StationPorts ports{clock, prompter, random, sleeper, catalog};
    std::string settings = "units\n[Connection]\nTOTDEV=" + std::to_string(behaviours.size()) + "\n";
    for (int i = 1; i <= rack->Size(); ++i) {
      ports.serialPorts[static_cast<std::size_t>(i - 1)] = &rack->Port(i);
      settings += "DEV" + std::to_string(i) + "=SIM" + std::to_string(i) + "\n";
    }
    appDir.Write("ConfigKvd.ini", settings);
    // Creates an empty Kelvane.FWR in the work directory before the station starts.
    workDir.Write("Kelvane.FWR", "");
    station = std::make_unique<app::Station>(ports);
    // The station is constructed only after both files exist, then shown with the application and
    // work directories.
    station->FormShow({appDir.path().string(), {}, workDir.path()});
  }

  /// One Timer2 tick, then everything the units answer.
  void Tick() {
    // The tick sends the station's requests. DeliverAll then returns the units' answers; without
    // it the station would see no replies.
    station->Timer2Timer();
    rack->DeliverAll();
  }

  int LinesContaining(const std::string& text) const {
    int count = 0;
    // Each matching line counts once, however often the text occurs in it.
    for (const std::string& line : station->Window.Info().Lines()) count += line.find(text) != std::string::npos;
    return count;
  }

  testing::FakeClock clock;
  testing::FakePrompter prompter;
  testing::FakeRandom random;
  testing::FakeSleeper sleeper;
  testing::FakePortCatalog catalog;
  testing::TempDir appDir;
  testing::TempDir workDir;
  std::unique_ptr<UnitRack> rack;
  std::unique_ptr<app::Station> station;
};

UnitBehaviour With(void (*apply)(UnitBehaviour&)) {
  UnitBehaviour behaviour;
  apply(behaviour);
  return behaviour;
}

TEST_F(StationWithUnitsTest, FourUnitsAreFoundAndTimer2SwitchesOff) {
  Start(std::vector<UnitBehaviour>(4));
  Tick();
  EXPECT_EQ(station->State.FoundCount, 4);
  EXPECT_EQ(LinesContaining("找到设备：TamselGP8800 V2.07!"), 4);
  EXPECT_TRUE(station->Window.Timer2Enabled());
  // All four units were found on the first tick, and the second tick switches Timer2 off.
  Tick();
  EXPECT_FALSE(station->Window.Timer2Enabled());
  for (int c = 0; c < 4; ++c) EXPECT_EQ(station->Channel(c).Identified, 1);
}

TEST_F(StationWithUnitsTest, TwoInBootModeAndOneSilentOfTen) {
  std::vector<UnitBehaviour> units(10);
  units[1].boot = true;
  units[4].boot = true;
  units[6].silent = true;
  Start(units);
  Tick();
  Tick();
  // Of the ten units, the two in boot mode and the silent one are not counted, leaving 10 - 3 = 7.
  EXPECT_EQ(station->State.FoundCount, 7);
  // Programmer numbers in the lines are 1-based, so units[1] appears as programmer 2.
  EXPECT_EQ(LinesContaining("编程器 2 : " + std::string(app::kAwaitingFirmwareText)), 1);
  EXPECT_EQ(LinesContaining("编程器 5 : " + std::string(app::kAwaitingFirmwareText)), 1);
  EXPECT_EQ(LinesContaining("编程器 7 :"), 0);
  EXPECT_TRUE(station->Window.Timer2Enabled()) << "three configured units are still missing";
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
  EXPECT_EQ(station->State.FoundCount, 4);
}

TEST_F(StationWithUnitsTest, GarbageFramesAreReportedAndTheNoticesBehindThemArrive) {
  Start({With([](UnitBehaviour& b) { b.garbageFrame = true; })});
  Tick();
  ASSERT_EQ(station->State.FoundCount, 1);
  // Each notice goes out behind a garbage frame, giving three malformed-frame lines. The OK count
  // climbs from 1 to 3.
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
  EXPECT_EQ(station->State.FoundCount, 0);
  EXPECT_EQ(LinesContaining("编程器 1 : 未找到设备!"), 1);
  EXPECT_EQ(station->Window.Text(app::ControlId::InfoPanel), "未找到设备！");
}

TEST_F(StationWithUnitsTest, DiscoveryDoesNotLookAtTheIdentifyReplysCheckWord) {
  Start({With([](UnitBehaviour& b) { b.badCheckWord = true; })});
  Tick();
  // The unit is found even though its reply's check word is spoilt.
  EXPECT_EQ(station->State.FoundCount, 1);
}

TEST_F(StationWithUnitsTest, HangUpForgetsOneUnitAndTheOthersGoOn) {
  Start({{}, With([](UnitBehaviour& b) { b.hangUpAfterFrames = 1; }), {}});
  Tick();
  // The unit that hangs up after one frame is still found, so all three count.
  EXPECT_EQ(station->State.FoundCount, 3);
  // Channels are 0-based and ports 1-based: channel 1 and port 2 are the unit that hung up.
  EXPECT_EQ(station->Channel(1).Identified, 0) << "identified, then the line dropped";
  EXPECT_FALSE(rack->Port(2).IsOpen());
  rack->Port(1).ChipCompleted();
  rack->Port(3).ChipCompleted();
  rack->DeliverAll();
  EXPECT_EQ(LinesContaining("编程器 1 : OK=1, NG=0."), 1);
  EXPECT_EQ(LinesContaining("编程器 3 : OK=1, NG=0."), 1);
  EXPECT_EQ(station->Channel(0).Identified, 1);
}

TEST_F(StationWithUnitsTest, RescanFindsTheUnitsAgain) {
  Start(std::vector<UnitBehaviour>(2));
  Tick();
  // Activating the find-device control searches again. Each unit sees a second identify request
  // and its port is opened twice, yet FoundCount stays at 2 and is not doubled.
  station->Activate(app::ControlId::BitBtnFindDev);
  rack->DeliverAll();
  EXPECT_EQ(station->State.FoundCount, 2);
  EXPECT_EQ(rack->Unit(1).Counters().identifyRequests, 2);
  EXPECT_EQ(rack->Port(1).Opens(), 2);
}

}  // namespace
}  // namespace tamselgp::sim
