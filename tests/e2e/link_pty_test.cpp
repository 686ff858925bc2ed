// The station core on QSerialPort and QTimer against tamselgp-sim on real pseudo-terminals.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>

#include "app/station.h"
#include "qtports/qt_serial_port.h"
#include "qtports/qt_sleeper.h"
#include "qtports/station_timers.h"
#include "sim_process.h"
#include "support/fake_platform.h"
#include "support/qt_test_app.h"
#include "support/station_test_access.h"
#include "window/station_window.h"

namespace tamselgp::qtports {
namespace {

/// A safety net only: every wait ends as soon as its condition holds.
constexpr int kDeadlineMs = 20000;

class LinkOnPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::QtTestApp();
    ASSERT_TRUE(programDir.isValid());
    ASSERT_TRUE(workDir.isValid());
    app::StationPorts ports{clock, prompter, random, sleeper, catalog};
    for (int i = 0; i < link::kChannelCount; ++i) ports.serialPorts[i] = &serialPorts[i];
    core = std::make_unique<app::Station>(ports);
    station = std::make_unique<window::StationWindow>(*core);
    timers = std::make_unique<StationTimers>(*core);
  }

  void TearDown() override {
    EXPECT_EQ(sim.Stop(), 0);  // SIGTERM ends the simulator with 0; a crash or a sanitizer's finding does not
  }

  void StartStation() { station->FormShow({programDir.path().toStdString(), {}, workDir.path().toStdString()}); }

  std::string Lines() const {
    std::string all;
    for (const std::string& line : station->Core().Log().Lines()) all += line + "\n";
    return all;
  }

  bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kDeadlineMs); }

  QTemporaryDir programDir;
  QTemporaryDir workDir;
  testing::FakeClock clock;
  testing::FakePrompter prompter;
  testing::FakeRandom random;
  QtSleeper sleeper;
  testing::FakePortCatalog catalog;
  std::array<QtSerialPort, link::kChannelCount> serialPorts;
  std::unique_ptr<app::Station> core;
  std::unique_ptr<window::StationWindow> station;  // the main window over the core
  std::unique_ptr<StationTimers> timers;
  testing::SimProcess sim;
};

TEST_F(LinkOnPtyTest, FourUnitsAreFoundAndTimer2SwitchesItselfOff) {
  ASSERT_TRUE(sim.Start(4, programDir.path()));
  StartStation();
  EXPECT_TRUE(timers->Timer2Active());
  ASSERT_TRUE(WaitFor([&] { return !station->Core().SearchTimerEnabled(); }));
  EXPECT_FALSE(timers->Timer2Active());
  EXPECT_EQ(station->Core().State().FoundCount, 4);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(station->Core().Channel(c).Identified, 1);
    EXPECT_EQ(station->Core().Channel(c).PortName, sim.UnitPath(c + 1).toStdString());
  }
  int found = 0;
  for (const std::string& line : station->Core().Log().Lines()) {
    found += line.find("找到设备：TamselGP8800 V2.07!") != std::string::npos;
  }
  EXPECT_EQ(found, 4);
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(LinkOnPtyTest, DroppedUnitIsAHangUpAndTheOthersGoOn) {
  ASSERT_TRUE(sim.Start(3, programDir.path(), {"--fault", "2:hangup-after=1"}));
  StartStation();
  ASSERT_TRUE(WaitFor([&] { return station->Core().State().FoundCount == 3; })) << Lines();
  ASSERT_TRUE(sim.WaitForOutput("unit 2: line dropped"));
  ASSERT_TRUE(WaitFor([&] { return !serialPorts[1].IsOpen(); }));
  EXPECT_EQ(station->Core().Channel(1).Identified, 0);
  EXPECT_TRUE(serialPorts[0].IsOpen());
  EXPECT_TRUE(serialPorts[2].IsOpen());
  // The pane names the port and why it went, though no operation was running.
  const std::string gone = "编程器 2 : Port \"" + sim.UnitPath(2).toStdString() +
                           "\" went away: reading failed twice with no data in between (";
  EXPECT_NE(Lines().find(gone), std::string::npos) << Lines();

  // The others still answer: searched again (which loads the watchdog of the search, and reopens the
  // port), each unit hears the identify request and its reply, a complete frame, loads the channel's
  // watchdog again (with the fixed load of a channel without a step) and identifies it.
  for (int c : {0, 2}) {
    const std::string port = station->Core().Channel(c).PortName;
    app::StationTestAccess(*core).Engine().PrepareSearch(c, port);
    ASSERT_EQ(station->Core().Channel(c).ReplyWatchdog, link::kWatchdogOnScan);
    app::StationTestAccess(*core).Engine().SendIdentifyRequest(c);
  }
  ASSERT_TRUE(WaitFor([&] {
    return station->Core().Channel(0).ReplyWatchdog == link::kWatchdogOnStart &&
           station->Core().Channel(2).ReplyWatchdog == link::kWatchdogOnStart;
  }));
  EXPECT_EQ(station->Core().Channel(0).Identified, 1);
  EXPECT_EQ(station->Core().Channel(2).Identified, 1);
}

TEST_F(LinkOnPtyTest, FaultyLinesStillFindEveryUnit) {
  ASSERT_TRUE(
      sim.Start(3, programDir.path(),
                {"--fault", "1:noise", "--fault", "2:chunked", "--fault", "3:delay=150", "--fault", "all:wire-rate"}));
  StartStation();
  ASSERT_TRUE(WaitFor([&] { return !station->Core().SearchTimerEnabled(); }));
  EXPECT_EQ(station->Core().State().FoundCount, 3);
}

}  // namespace
}  // namespace tamselgp::qtports
