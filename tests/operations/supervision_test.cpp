// The supervision tick: timed gauges and the reply watchdog of each channel.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "operations/step_budget.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;
using testing::Reply;

class SupervisionTest : public testing::EngineFixture {
 protected:
  void SetUp() override { UseChip(16); }  // four program blocks

  void Ticks(int count) {
    for (int i = 0; i < count; ++i) engine.SupervisionTick();
  }
  int BlankCheckBudget() const { return StepBudget(link::PendingCode::BlankCheck, chip, settings); }
  std::size_t TimeoutLines(int channel) const {
    std::size_t count = 0;
    for (const std::string& line : Lines(channel)) count += line == "命令执行操作超时！";
    return count;
  }
};

TEST_F(SupervisionTest, OnlyBusyChannelsWithTimedProgressMoveTheirGauge) {
  Begin(StartBlankCheck, 0);   // timed progress
  Begin(StartProgramMain, 1);  // block progress
  const int blankStart = Gauge(0).position;
  const int programStart = Gauge(1).position;
  Ticks(3);
  EXPECT_EQ(Gauge(0).position, blankStart + 3);
  EXPECT_EQ(Gauge(1).position, programStart);
  EXPECT_EQ(Gauge(2).position, 0);  // idle

  // Kept alive by its unit's frames (progress notices of a stage the pane does not show), the timed gauge
  // stops at its maximum.
  for (int i = 0; i < Gauge(0).maximum; ++i) {
    Feed(0, testing::Notice(0x99, 6, 0, 0));
    engine.SupervisionTick();
  }
  EXPECT_EQ(Gauge(0).position, Gauge(0).maximum);
  EXPECT_EQ(Ch(0).Busy, 1);
}

TEST_F(SupervisionTest, ALostReplyTimesOutWhenTheWatchdogRunsDown) {
  Begin(StartBlankCheck, 0);
  Begin(StartProgramMain, 1);
  Ticks(100);
  Ack(1);  // each accepted block reloads the watchdog
  Ticks(BlankCheckBudget() - 101);
  EXPECT_EQ(Ch(0).Busy, 1);
  EXPECT_EQ(TimeoutLines(0), 0u);
  Ticks(1);  // the blank check's budget without a reply: 15 s and its flash work
  EXPECT_EQ(Lines(0).back(), "命令执行操作超时！");
  EXPECT_EQ(Ch(0).Busy, 0);
  EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::Idle);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  EXPECT_EQ(Gauge(0).position, Gauge(0).maximum);
  EXPECT_EQ(Ch(1).Busy, 1);  // its watchdog was reloaded by the block reply

  Ticks(100 + link::kWatchdogOnStart - BlankCheckBudget() - 1);  // a block's budget after the block reply
  EXPECT_EQ(Ch(1).Busy, 1);
  Ticks(1);
  EXPECT_EQ(TimeoutLines(0), 1u);  // an ended channel is not timed out again
  EXPECT_EQ(TimeoutLines(1), 1u);
  EXPECT_EQ(Ch(1).Busy, 0);
}

TEST_F(SupervisionTest, APassedAutomaticSequenceIsReleasedButNeverFailed) {
  BeginAuto(0);
  Feed(0, Reply({6, 0}));  // blank
  for (int block = 0; block < 4; ++block) Ack(0);
  Feed(0, Reply({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));  // verified
  ASSERT_EQ(Lines(0).back(), "Chip Verify Success!");
  ASSERT_EQ(Ch(0).Busy, 1);

  EXPECT_EQ(Ch(0).ReplyWatchdog, link::kWatchdogSettledHold) << "the pass holds the channel, whatever its budget";
  Ticks(link::kWatchdogSettledHold - 1);
  EXPECT_EQ(Ch(0).Busy, 1);  // still busy: further commands skip it
  Ticks(1);
  EXPECT_EQ(Ch(0).Busy, 0);
  EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::Idle);
  EXPECT_EQ(TimeoutLines(0), 0u);
  EXPECT_EQ(Lines(0).back(), "Chip Verify Success!");
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);

  // The next sequence on the channel is supervised again.
  Begin(StartBlankCheck, 0);
  Ticks(BlankCheckBudget());
  EXPECT_EQ(TimeoutLines(0), 1u);
}

}  // namespace
}  // namespace tamselgp::operations
