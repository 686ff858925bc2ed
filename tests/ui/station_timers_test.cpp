// The station's timers on QTimer follow its window model without being told to.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QTest>

#include "operations/operation_starters.h"
#include "qtports/station_timers.h"
#include "support/station_fixture.h"

namespace tamselgp::qtports {
namespace {

/// A safety net only: the wait ends as soon as its condition holds.
constexpr int kDeadlineMs = 10000;

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "station_timer_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

class StationTimersTest : public testing::StationFixture {
 protected:
  StationTimersTest() { EnsureApplication(); }
};

TEST_F(StationTimersTest, Timer2RunsWhileTheStationEnablesItFromCreationOn) {
  {
    StationTimers timers(*core);
    EXPECT_FALSE(timers.Timer2Active());  // in step with the station it found: no search armed yet
    Start();                              // start-up arms Timer2
    EXPECT_TRUE(timers.Timer2Active());
  }
  // Gone timers are no longer told (a sanitizer build catches an observer left behind): every unit
  // found, the next tick switches Timer2 off and tells the station's observers.
  app::StationTestAccess access(*core);
  access.State().ScanPending = false;
  access.State().FoundCount = access.State().ProgrammerCount;
  core->SearchTick();
  EXPECT_FALSE(core->SearchTimerEnabled());
}

TEST_F(StationTimersTest, Timer2TicksTheStationAndStopsWhenItsTickSwitchesItOff) {
  Start();
  // Every unit found: the next tick switches Timer2 off.
  app::StationTestAccess access(*core);
  access.State().ScanPending = false;
  access.State().FoundCount = access.State().ProgrammerCount;
  StationTimers timers(*core);
  ASSERT_TRUE(timers.Timer2Active());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !timers.Timer2Active(); }, kDeadlineMs));
  EXPECT_FALSE(station->Core().SearchTimerEnabled());
}

TEST_F(StationTimersTest, Timer1RunsFromCreationAndTicksTheChannelsWatchdogs) {
  Start();
  StationTimers timers(*core);
  EXPECT_TRUE(timers.Timer1Active());
  // An erase on channel 3 whose watchdog has run down to three ticks, 90 ms, from a time-out.
  const int three[] = {3};
  Writable().Engine().Start(three, operations::StartErase, {});
  const link::ProgrammerChannel& channel = station->Core().Channel(3);
  while (channel.Busy && channel.ReplyWatchdog > 3) Writable().Engine().SupervisionTick();
  ASSERT_EQ(channel.Busy, 1);
  ASSERT_EQ(channel.ReplyWatchdog, 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return channel.Busy == 0; }, kDeadlineMs));
  // Timer2's search runs beside it and may write its own lines (an empty port list) after the time-out's.
  const std::vector<std::string>& lines = station->Core().Log().Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("编程器 4 : 命令执行操作超时！") != std::string::npos;
                          }),
            1)
      << lines.back();
}

}  // namespace
}  // namespace tamselgp::qtports
