// The timing model of the simulated units: how long each request's flash work takes, and a port that holds
// the answer until the work is done.
#include <gtest/gtest.h>

#include <chrono>

#include "sim/flash_timing.h"
#include "sim/simulated_port.h"
#include "unit_requests.h"

namespace tamselgp::sim::test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

ParamFields MainOnly() {
  ParamFields f;
  f.areaFlags = 0;
  return f;
}

TEST(FlashTimingTest, EachRequestTakesItsAreasAtTheTypicalFiguresTimesTheFactor) {
  // The default parameter block: 16 KiB of main flash, 4 KiB each of data and extended flash, 24 KiB in all.
  const struct {
    const char* name;
    Bytes request;
    milliseconds typical;
  } cases[] = {
      {"blank check, every area at 1 ms a KiB", Chip(link::kChipBlankCheck), milliseconds(24)},
      {"erase of every area at 6 ms a KiB", Chip(link::kChipErase), milliseconds(144)},
      {"erase of the main flash alone", Chip(link::kChipErase, MainOnly()), milliseconds(96)},
      {"verify of every area at 4 ms a KiB", Chip(link::kChipVerifyAll), milliseconds(96)},
      {"verify of the main flash alone", Chip(link::kChipVerifyAll, MainOnly()), milliseconds(64)},
      {"verify of the data flash", Chip(link::kChipVerifyData, MainOnly()), milliseconds(16)},
      {"checksums of every area", Chip(link::kChipReadChecksums, MainOnly()), milliseconds(96)},
      {"a program block of 4 KiB at 10 ms a KiB",
       Request(link::kCmdProgramMain, 0, Joined(ParamBlock({}), Bytes(4096, 0x5A))), milliseconds(40)},
      {"a read block of 4 KiB at 4 ms a KiB", Request(link::kCmdReadExt, 0, ParamBlock({})), milliseconds(16)},
      {"the option read, no flash work", Chip(link::kChipReadOption), milliseconds(0)},
  };
  for (const auto& c : cases) {
    for (const int factor : {0, 1, 3}) {
      UnitBehaviour behaviour;
      behaviour.slowFactor = factor;
      SimulatedUnit unit(behaviour);
      EXPECT_EQ(Exchange(unit, c.request).size(), 1u) << c.name;
      EXPECT_EQ(unit.TakeWorkTime(), factor * microseconds(c.typical)) << c.name << ", factor " << factor;
      EXPECT_EQ(unit.TakeWorkTime(), microseconds(0)) << "taken once";
    }
  }
  UnitBehaviour refuses = With("status=erase:0x45");
  refuses.slowFactor = 1;
  SimulatedUnit refusing(refuses);
  Exchange(refusing, Chip(link::kChipErase));
  EXPECT_EQ(refusing.TakeWorkTime(), microseconds(0)) << "a refused request is not performed";
}

class RecordingListener final : public platform::SerialPortListener {
 public:
  void OnReceive(std::span<const std::uint8_t> bytes) override { events.emplace_back(bytes.begin(), bytes.end()); }
  void OnReceiveError() override {}
  void OnHangUp(const std::string&) override { ++hangUps; }
  std::vector<Bytes> events;
  int hangUps{0};
};

TEST(FlashTimingTest, APortHoldsEachAnswerUntilTheWorkBeforeItIsDone) {
  UnitRack rack({With("flash-time")});
  RecordingListener listener;
  SimulatedPort& port = rack.Port(1);
  port.SetListener(&listener);
  ASSERT_TRUE(port.Open());
  port.Write(Frame(Chip(link::kChipErase)));       // 144 ms
  port.Write(Frame(Chip(link::kChipBlankCheck)));  // 24 ms after the erase: due at 168 ms
  EXPECT_EQ(rack.DeliverAll(), 0) << "nothing before its time";
  rack.Elapse(milliseconds(143));
  EXPECT_EQ(rack.DeliverAll(), 0);
  rack.Elapse(milliseconds(1));
  EXPECT_EQ(rack.DeliverAll(), 1) << "the erase's answer";
  rack.Elapse(milliseconds(23));
  EXPECT_EQ(rack.DeliverAll(), 0) << "the blank check waited for the erase";
  rack.Elapse(milliseconds(1));
  EXPECT_EQ(rack.DeliverAll(), 1);
  ASSERT_EQ(Messages(listener.events).size(), 2u);
  EXPECT_EQ(Messages(listener.events)[1][9], 0) << "the blank check of the erased chip";

  // Without the timing model the answer is there at once, as ever.
  UnitRack instant({UnitBehaviour{}});
  instant.Port(1).SetListener(&listener);
  ASSERT_TRUE(instant.Port(1).Open());
  instant.Port(1).Write(Frame(Chip(link::kChipErase)));
  EXPECT_EQ(instant.DeliverAll(), 1);
}

TEST(FlashTimingTest, AHangUpComesAfterTheLastAnswer) {
  UnitBehaviour behaviour = With("flash-time");
  behaviour.hangUpAfterFrames = 1;
  UnitRack rack({behaviour});
  RecordingListener listener;
  rack.Port(1).SetListener(&listener);
  ASSERT_TRUE(rack.Port(1).Open());
  rack.Port(1).Write(Frame(Chip(link::kChipErase)));
  rack.DeliverAll();
  EXPECT_EQ(listener.hangUps, 0) << "the answer is still being worked on";
  rack.Elapse(milliseconds(144));
  rack.DeliverAll();
  EXPECT_EQ(listener.events.size(), 1u);
  EXPECT_EQ(listener.hangUps, 1);
}

}  // namespace
}  // namespace tamselgp::sim::test
