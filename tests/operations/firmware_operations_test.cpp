// The firmware upgrade on one channel and on two at once: blocks, gauge, lines and the finishing request.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;

class FirmwareOperationsTest : public testing::EngineFixture {
 protected:
  // Fills the firmware with a pattern that changes from byte to byte, so a block taken from the
  // wrong offset fails the comparison of Carried with Expected. The image is handed to the engine
  // before any test upgrades.
  void SetUp() override {
    for (std::size_t i = 0; i < firmware->Bytes.size(); ++i) firmware->Bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
    firmware->End = 5120;
    firmware->Ready = true;
    engine.UseFirmware(*firmware);
    // Distinct values, so that every draw of a mask or filler byte differs from the draws next to it.
    random.values.clear();
    // The draws start 17, 7936, 15855, …, and there are 10007 of them.
    for (std::uint32_t i = 0; i < 10007; ++i) random.values.push_back(i * 7919 + 17);
  }

  /// The image bytes of a block request with its filler and mask undone (three of each four bytes).
  static Bytes Carried(const testing::Request& request) {
    const Bytes& r = request.bytes;
    Bytes carried;
    // Reads the request by its layout: byte 1 is the block number times four, bytes 2 and 3 the
    // mask, 2048 bytes from offset 8 and 2048 filler bytes from offset 2056. Each carried byte is
    // data XOR filler XOR a mask byte, the byte at 3 for the second of each three and the byte at
    // 2 otherwise; the fourth byte of each group is not compared.
    for (std::size_t j = 0; j < 512; ++j) {
      for (std::size_t t = 0; t < 3; ++t) carried.push_back(r[8 + 4 * j + t] ^ r[2056 + 4 * j + t] ^ r[t == 1 ? 3 : 2]);
    }
    return carried;
  }
  Bytes Expected(std::size_t block) const {
    Bytes expected;
    for (std::size_t j = 0; j < 512; ++j) {
      // Block b holds firmware bytes from b × 2048 on, keeping three of each four; for block 1, j
      // = 0 takes bytes 2048, 2049 and 2050.
      for (std::size_t t = 0; t < 3; ++t) expected.push_back(firmware->Bytes[block * 2048 + 4 * j + t]);
    }
    return expected;
  }

  /// The last thing written to the channel's port is the identify request, sent raw.
  bool AskedForIdentity(int channel) const {
    // The identify request goes out unframed, so it is compared with the raw bytes rather than
    // decoded by Sent.
    return !ports[channel].writes.empty() &&
           ports[channel].writes.back() == Bytes(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end());
  }
  /// The unit restarts into its new firmware after the finishing request and answers the identify request.
  void RestartIntoFirmware(int channel) {
    // After the finishing request the station waits kFirmwareFinishWait ticks before it asks the
    // unit for its identity.
    Ticks(kFirmwareFinishWait);
    ASSERT_TRUE(AskedForIdentity(channel));
    // Feed frames the identity; Quiet then runs the ticks the engine waits before telling the
    // outcome.
    Feed(channel, testing::IdentifyReply("TamselGP8800 V2.1"));
    Quiet();
  }

  std::unique_ptr<link::FirmwareImage> firmware = std::make_unique<link::FirmwareImage>();
};

TEST_F(FirmwareOperationsTest, BlockTotalFollowsTheFirmwareEndAndTheLastReplyFinishes) {
  struct Case {
    std::uint16_t end;
    int blocks;
  };
  // The cases fit one block plus one more per whole KiB above 4096: 5119 gives 1, 5120 gives 2,
  // and 4096 + 31 KiB gives 32.
  for (const Case c : {Case{4096, 1}, Case{5119, 1}, Case{5120, 2}, Case{4096 + 31 * 1024, 32}}) {
    SCOPED_TRACE(c.end);
    // Every case upgrades the same channel, so earlier writes are cleared for the request counts,
    // and lines are read from `from` on.
    ports[0].writes.clear();
    firmware->End = c.end;
    const std::size_t from = reporter.lines.size();
    ASSERT_TRUE(Upgrade(0));
    EXPECT_EQ(Ch(0).BlockTotal, c.blocks);
    EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::FirmwareUpgrade);
    EXPECT_EQ(Ch(0).Busy, 1);
    EXPECT_EQ(Ch(0).TimedProgress, 0);
    EXPECT_EQ(Gauge(0).maximum, c.blocks);
    // The gauge starts at position 2, whatever the block total.
    EXPECT_EQ(Gauge(0).position, 2);
    EXPECT_EQ(LinesSince(from, 0), std::vector<std::string>{"开始升级编程器固件......"});
    for (int block = 0; block < c.blocks; ++block) {
      const testing::Request request = LastSent(0);
      ASSERT_EQ(request.Code(), 0xB7);
      // The block number travels as its quadruple in one byte: block 31 gives 124.
      ASSERT_EQ(request.bytes[1], static_cast<std::uint8_t>(block * 4));
      ASSERT_EQ(Carried(request), Expected(static_cast<std::size_t>(block)));
      EXPECT_EQ(Ch(0).Upgrading, 1);
      // Each block is answered with status 6, and the next block is checked only after that reply.
      Ack(0, 6);
    }
    // The blocks plus the finishing request, code 0xBD.
    EXPECT_EQ(Sent(0).size(), static_cast<std::size_t>(c.blocks) + 1);
    EXPECT_EQ(LastSent(0).Code(), 0xBD);
    // A unit that starts its new firmware answers nothing until it is asked for its identity: the identity
    // of a unit running its firmware completes the upgrade.
    EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::FirmwareFinish);
    EXPECT_EQ(Ch(0).Busy, 1);
    RestartIntoFirmware(0);
    EXPECT_EQ(LinesSince(from, 0).back(), "Firmware 1 Upgrade Completed!");
    EXPECT_EQ(Ch(0).Upgrading, 0);
    EXPECT_EQ(Ch(0).Busy, 0);
    EXPECT_EQ(Ch(0).Identified, 1);
    EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::Idle);
    // On completion the gauge is filled to its maximum.
    EXPECT_EQ(Gauge(0).position, Gauge(0).maximum);
    EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);
  }
}

TEST_F(FirmwareOperationsTest, ARefusedBlockFailsTheUpgradeOnThatUnit) {
  // A unit that refuses a block does not hold the firmware: finishing would start a broken image.
  struct Case {
    const char* name;
    Bytes reply;
    std::string statusLine;
  };
  Bytes garbled = testing::Reply({0});
  // Flipping the last framed byte spoils the check word while the frame keeps its length.
  garbled.back() ^= 0x5A;  // a check word mismatch
  const Case cases[] = {
      {"pocket error", testing::Reply({0xC1}), "Pocket Error!"},
      {"refused", testing::Reply({0x15}), ""},
      {"garbled", garbled, ""},
  };
  firmware->End = 4096 + 2 * 1024;  // three blocks
  int channel = 0;
  // Each case takes the next channel, because a failed upgrade leaves its channel marked
  // Upgrading.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.ended.clear();
    ASSERT_TRUE(Upgrade(channel));
    // Block 0 is acknowledged, so the case's reply answers block 1, which the failure text numbers
    // 2 of 3.
    Ack(channel, 6);
    Feed(channel, c.reply);
    ASSERT_EQ(reporter.ended.size(), 1u);
    EXPECT_EQ(reporter.ended[0].second.kind, OperationKind::Firmware);
    EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
    EXPECT_EQ(reporter.ended[0].second.failure, "Firmware Upgrade Failed: block 2 of 3 refused!");
    const std::vector<std::string> lines = Lines(channel);
    // Only the pocket error adds a status line before the failure line; the refusal and the
    // garbled reply end with the failure line alone.
    if (!c.statusLine.empty()) {
      EXPECT_EQ(lines.at(lines.size() - 2), c.statusLine);
    }
    EXPECT_EQ(lines.back(), "Firmware Upgrade Failed: block 2 of 3 refused!");
    EXPECT_EQ(Sent(channel).size(), 2u) << "neither the third block nor the finishing request";
    EXPECT_EQ(Gauge(channel).colour, GaugeColour::Red);
    // The failed unit stays marked Upgrading after its channel ends.
    EXPECT_EQ(Ch(channel).Upgrading, 1);
    ++channel;
  }
}

TEST_F(FirmwareOperationsTest, TheFinishingRequestIsJudgedByWhatTheUnitAnswers) {
  struct Case {
    const char* name;
    std::function<void(int)> answer;
    OperationResult result;
    std::string lastLine;
  };
  // One tick past the finish wait and the waits of all identify requests, so a unit that never
  // answers has outlasted every request.
  constexpr int kSilentTicks = kFirmwareFinishWait + kFirmwareIdentifyRequests * kFirmwareIdentifyWait + 1;
  const Case cases[] = {
      {"the unit restarts and answers with its identity", [this](int c) { RestartIntoFirmware(c); },
       OperationResult::Passed, "Firmware 1 Upgrade Completed!"},
      {"the identity on the second request",
       [this](int c) {
         // Waiting one identify wait past the finish wait leaves the first identify request
         // unanswered, so the identity answers the second.
         Ticks(kFirmwareFinishWait + kFirmwareIdentifyWait);
         Feed(c, testing::IdentifyReply("TamselGP8800"));
         Quiet();
       },
       OperationResult::Passed, "Firmware 1 Upgrade Completed!"},
      {"silence for ever: the new firmware never answers", [this](int) { Ticks(kSilentTicks); },
       OperationResult::Failed,
       "Firmware Upgrade Failed: the unit did not answer with its identity after the finishing request!"},
      {"the boot-mode identity: the firmware did not take",
       [this](int c) {
         Ticks(kFirmwareFinishWait);
         // The identity carrying the two-byte marker is the one this case expects to be judged as
         // boot mode.
         Feed(c, testing::IdentifyReply("TamselBoot", {'W', 'M'}));
       },
       OperationResult::Failed,
       "Firmware Upgrade Failed: the unit restarted in boot mode: the new firmware did not start!"},
      {"an acknowledgement is no sign of the new firmware", [this](int c) { Ack(c, 6); }, OperationResult::Failed,
       "An acknowledgement came where the unit's identity was expected: the unit answered a request twice or out of "
       "step!"},
      {"a refusal: the unit stays in boot mode", [this](int c) { Ack(c, 0xC1); }, OperationResult::Failed,
       "Firmware Upgrade Failed: the unit refused the finishing request!"},
  };
  firmware->End = 4096;  // one block
  int channel = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.ended.clear();
    ASSERT_TRUE(Upgrade(channel));
    // The single block is acknowledged, so the finishing request is the last write before each
    // case's answer.
    Ack(channel, 6);
    ASSERT_EQ(LastSent(channel).Code(), 0xBD);
    EXPECT_TRUE(reporter.ended.empty()) << "the upgrade is not over while a refusal may still come";
    // Each answer must end the upgrade once, with Busy cleared and the gauge blue on a pass, red
    // on a failure.
    c.answer(channel);
    ASSERT_EQ(reporter.ended.size(), 1u);
    EXPECT_EQ(reporter.ended[0].second.kind, OperationKind::Firmware);
    EXPECT_EQ(reporter.ended[0].second.result, c.result);
    EXPECT_EQ(Lines(channel).back(), c.lastLine);
    EXPECT_EQ(Ch(channel).Busy, 0);
    EXPECT_EQ(Gauge(channel).colour, c.result == OperationResult::Passed ? GaugeColour::Blue : GaugeColour::Red);
    ++channel;
  }
}

TEST_F(FirmwareOperationsTest, AnUpgradeIsAnOperationOfItsOwnAndEndsWhatItCutsShort) {
  // An automatic sequence stalled at its third program block, and a channel whose sequence has passed.
  UseChip(32);
  // With 32 KiB (eight blocks), both channels get the blank-check reply {6, 0} and
  // acknowledgements for program blocks 0 and 1.
  for (int c : {0, 1}) {
    BeginAuto(c);
    Feed(c, testing::Reply({6, 0}));
    Ack(c, 6);
    Ack(c, 6);
  }
  // Channel 1 alone gets blocks 2 to 7 and then a 14-byte verification reply with three zero sums;
  // after kConfirmTicks it passes, the one outcome recorded.
  for (int block = 2; block < 8; ++block) Ack(1, 6);
  Feed(1, testing::Reply(testing::Concat({{6, 0}, testing::Le32(0), testing::Le32(0), testing::Le32(0)})));
  Ticks(kConfirmTicks);
  ASSERT_EQ(reporter.ended.size(), 1u);
  ASSERT_EQ(reporter.ended[0].second.result, OperationResult::Passed);
  reporter.began.clear();
  reporter.ended.clear();
  firmware->End = 4096;
  // Upgrading both ends only channel 0's unfinished sequence, as a failed Auto operation. Channel
  // 1's passed sequence is not ended again, and both channels begin a firmware operation.
  for (int c : {0, 1}) ASSERT_TRUE(Upgrade(c));
  ASSERT_EQ(reporter.ended.size(), 1u) << "only the stalled sequence ends, and it is not counted good";
  EXPECT_EQ(reporter.ended[0].first, 0);
  EXPECT_EQ(reporter.ended[0].second.kind, OperationKind::Auto);
  EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
  EXPECT_EQ(reporter.ended[0].second.failure, "a firmware upgrade restarted the channel before the operation ended");
  ASSERT_EQ(reporter.began.size(), 2u);
  for (const auto& [channel, kind] : reporter.began) EXPECT_EQ(kind, OperationKind::Firmware) << channel;
  reporter.ended.clear();
  // With End 4096 each channel has one block; acknowledging it sends the finishing request, and
  // the identity after the finish wait completes both.
  for (int c : {0, 1}) Ack(c, 6);
  Ticks(kFirmwareFinishWait);
  for (int c : {0, 1}) Feed(c, testing::IdentifyReply("TamselGP8800"));
  Quiet();
  ASSERT_EQ(reporter.ended.size(), 2u);
  for (const auto& [channel, outcome] : reporter.ended) {
    EXPECT_EQ(outcome.kind, OperationKind::Firmware) << channel;
    EXPECT_EQ(outcome.result, OperationResult::Passed) << channel;
  }
}

TEST_F(FirmwareOperationsTest, TwoChannelsUpgradeTogetherEachWithItsOwnMasksAndBlocks) {
  firmware->End = 5120;
  ASSERT_TRUE(Upgrade(0));
  ASSERT_TRUE(Upgrade(3));
  Ack(3);  // channel 3 moves on to block 1, channel 0 still waits for block 0's reply
  const std::vector<testing::Request> left = Sent(0);
  const std::vector<testing::Request> right = Sent(3);
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(right.size(), 2u);
  // Bytes 2 and 3 hold the mask, drawn per channel from the distinct values, so the two channels'
  // block 0 requests differ.
  EXPECT_NE(Bytes(left[0].bytes.begin() + 2, left[0].bytes.begin() + 4),
            Bytes(right[0].bytes.begin() + 2, right[0].bytes.begin() + 4));
  EXPECT_NE(left[0].bytes, right[0].bytes);
  // Different masks and fillers still carry the same firmware bytes once undone.
  EXPECT_EQ(Carried(left[0]), Expected(0));
  EXPECT_EQ(Carried(right[0]), Expected(0));
  EXPECT_EQ(Carried(right[1]), Expected(1));
  Ack(0);
  // Channel 0's second acknowledgement answers its last block, leaving it on the finish while
  // channel 3 still waits for block 1's reply.
  Ack(0);
  EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::FirmwareFinish);
  EXPECT_EQ(Ch(3).Upgrading, 1);
  EXPECT_EQ(Ch(3).PendingCommand, link::PendingCode::FirmwareUpgrade);
}

TEST_F(FirmwareOperationsTest, NothingStartsWithoutAReadyFirmware) {
  firmware->Ready = false;
  // The reset leaves channel 0 with no identified unit, and the firmware is not ready.
  engine.ResetChannel(0, "the channels were reset by a rescan");  // its unit not identified
  ASSERT_EQ(Ch(0).Identified, 0);
  EXPECT_FALSE(Upgrade(0));
  // A refused upgrade writes nothing and adds no line.
  EXPECT_TRUE(ports[0].writes.empty());
  EXPECT_TRUE(reporter.lines.empty());
  EXPECT_EQ(Ch(0).Identified, 0);
  EXPECT_EQ(Ch(0).Busy, 0);
}

TEST_F(FirmwareOperationsTest, ASilentUnitTimesOutAndStaysUpgrading) {
  ASSERT_TRUE(Upgrade(0));
  // kWatchdogOnStart ticks without a reply end the operation with the timeout line.
  for (int tick = 0; tick < link::kWatchdogOnStart; ++tick) engine.SupervisionTick();
  EXPECT_EQ(Lines(0).back(), "命令执行操作超时！");
  EXPECT_EQ(Ch(0).Busy, 0);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  // The timeout does not clear Upgrading, and only the first block was written.
  EXPECT_EQ(Ch(0).Upgrading, 1);
  EXPECT_EQ(Sent(0).size(), 1u);
}

}  // namespace
}  // namespace tamselgp::operations
