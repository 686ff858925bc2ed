// The firmware upgrade on one channel and on two at once: blocks, gauge, lines and the finishing request.
#include <gtest/gtest.h>

#include <memory>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;

class FirmwareOperationsTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < firmware->Bytes.size(); ++i) firmware->Bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
    firmware->End = 5120;
    firmware->Ready = true;
    engine.UseFirmware(*firmware);
    // Distinct values, so that every draw of a mask or filler byte differs from the draws next to it.
    random.values.clear();
    for (std::uint32_t i = 0; i < 10007; ++i) random.values.push_back(i * 7919 + 17);
  }

  /// The image bytes of a block request with its filler and mask undone (three of each four bytes).
  static Bytes Carried(const testing::Request& request) {
    const Bytes& r = request.bytes;
    Bytes carried;
    for (std::size_t j = 0; j < 512; ++j) {
      for (std::size_t t = 0; t < 3; ++t) carried.push_back(r[8 + 4 * j + t] ^ r[2056 + 4 * j + t] ^ r[t == 1 ? 3 : 2]);
    }
    return carried;
  }
  Bytes Expected(std::size_t block) const {
    Bytes expected;
    for (std::size_t j = 0; j < 512; ++j) {
      for (std::size_t t = 0; t < 3; ++t) expected.push_back(firmware->Bytes[block * 2048 + 4 * j + t]);
    }
    return expected;
  }

  std::unique_ptr<link::FirmwareImage> firmware = std::make_unique<link::FirmwareImage>();
};

TEST_F(FirmwareOperationsTest, BlockTotalFollowsTheFirmwareEndAndTheLastReplyFinishes) {
  struct Case {
    std::uint16_t end;
    int blocks;
  };
  for (const Case c : {Case{4096, 1}, Case{5119, 1}, Case{5120, 2}, Case{4096 + 31 * 1024, 32}}) {
    SCOPED_TRACE(c.end);
    ports[0].writes.clear();
    firmware->End = c.end;
    Ch(0).Upgrading = 1;
    const std::size_t from = reporter.lines.size();
    ASSERT_TRUE(StartFirmwareUpgrade(engine, 0));
    EXPECT_EQ(Ch(0).BlockTotal, c.blocks);
    EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::FirmwareUpgrade);
    EXPECT_EQ(Ch(0).Busy, 1);
    EXPECT_EQ(Ch(0).TimedProgress, 0);
    EXPECT_EQ(Gauge(0).maximum, c.blocks);
    EXPECT_EQ(Gauge(0).position, 2);
    EXPECT_EQ(LinesSince(from, 0), std::vector<std::string>{"开始升级编程器固件......"});
    for (int block = 0; block < c.blocks; ++block) {
      const testing::Request request = LastSent(0);
      ASSERT_EQ(request.Code(), 0xB7);
      ASSERT_EQ(request.bytes[1], static_cast<std::uint8_t>(block * 4));
      ASSERT_EQ(Carried(request), Expected(static_cast<std::size_t>(block)));
      EXPECT_EQ(Ch(0).Upgrading, 1);
      Ack(0);
    }
    EXPECT_EQ(Sent(0).size(), static_cast<std::size_t>(c.blocks) + 1);
    EXPECT_EQ(LastSent(0).Code(), 0xBD);
    EXPECT_EQ(LinesSince(from, 0).back(), "Firmware 1 Upgrade Completed!");
    EXPECT_EQ(Ch(0).Upgrading, 0);
    EXPECT_EQ(Ch(0).Busy, 0);
    EXPECT_EQ(Ch(0).Identified, 1);
    EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::Idle);
    EXPECT_EQ(Gauge(0).position, Gauge(0).maximum);
    EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);
  }
}

TEST_F(FirmwareOperationsTest, AnErrorStatusStillCountsAsTheBlocksAcknowledgement) {
  firmware->End = 4096 + 2 * 1024;  // three blocks
  ASSERT_TRUE(StartFirmwareUpgrade(engine, 0));
  Ack(0, 0x15);
  EXPECT_EQ(LastSent(0).bytes[1], 4);
  EXPECT_EQ(Gauge(0).position, 3);
  Feed(0, testing::Reply({0xE2}));
  EXPECT_EQ(LastSent(0).bytes[1], 8);
  Bytes damaged = testing::Reply({0});
  damaged.back() ^= 0x5A;  // a check word mismatch is a status too
  Feed(0, damaged);
  EXPECT_EQ(LastSent(0).Code(), 0xBD);
  EXPECT_EQ(Lines(0).back(), "Firmware 1 Upgrade Completed!");
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);
}

TEST_F(FirmwareOperationsTest, TwoChannelsUpgradeTogetherEachWithItsOwnMasksAndBlocks) {
  firmware->End = 5120;
  ASSERT_TRUE(StartFirmwareUpgrade(engine, 0));
  ASSERT_TRUE(StartFirmwareUpgrade(engine, 3));
  Ack(3);  // channel 3 moves on to block 1, channel 0 still waits for block 0's reply
  const std::vector<testing::Request> left = Sent(0);
  const std::vector<testing::Request> right = Sent(3);
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(right.size(), 2u);
  EXPECT_NE(Bytes(left[0].bytes.begin() + 2, left[0].bytes.begin() + 4),
            Bytes(right[0].bytes.begin() + 2, right[0].bytes.begin() + 4));
  EXPECT_NE(left[0].bytes, right[0].bytes);
  EXPECT_EQ(Carried(left[0]), Expected(0));
  EXPECT_EQ(Carried(right[0]), Expected(0));
  EXPECT_EQ(Carried(right[1]), Expected(1));
  Ack(0);
  Ack(0);
  EXPECT_EQ(Ch(0).Upgrading, 0);
  EXPECT_EQ(Ch(3).Upgrading, 1);
  EXPECT_EQ(Ch(3).PendingCommand, link::PendingCode::FirmwareUpgrade);
}

TEST_F(FirmwareOperationsTest, NothingStartsWithoutAReadyFirmware) {
  firmware->Ready = false;
  Ch(0).Identified = 0;
  EXPECT_FALSE(StartFirmwareUpgrade(engine, 0));
  EXPECT_TRUE(ports[0].writes.empty());
  EXPECT_TRUE(reporter.lines.empty());
  EXPECT_EQ(Ch(0).Identified, 0);
  EXPECT_EQ(Ch(0).Busy, 0);
}

TEST_F(FirmwareOperationsTest, ASilentUnitTimesOutAndStaysUpgrading) {
  ASSERT_TRUE(StartFirmwareUpgrade(engine, 0));
  for (int tick = 0; tick < link::kWatchdogOnStart; ++tick) engine.SupervisionTick();
  EXPECT_EQ(Lines(0).back(), "命令执行操作超时！");
  EXPECT_EQ(Ch(0).Busy, 0);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  EXPECT_EQ(Ch(0).Upgrading, 1);
  EXPECT_EQ(Sent(0).size(), 1u);
}

}  // namespace
}  // namespace tamselgp::operations
