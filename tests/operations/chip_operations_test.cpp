/*
 * Drives the chip operations through EngineFixture, one channel at a time. A test starts an
 * operation, checks the request last sent, and feeds the unit's reply or an acknowledgement. It
 * then checks the reported lines, the gauge colour and the Busy flag. An automatic run goes from
 * blank check through an erase, when the chip is not blank, to programming each block and a full
 * verify; after the verify it stays Busy with Verify pending. A single step ends with Busy
 * cleared, a full gauge, and red for failure or blue for success.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Le32;
using testing::Reply;

/// A blank check reply: the unit's acknowledgement and the area flags at offset 9.
Bytes BlankCheckReply(std::uint8_t flags) {
  return Reply({6, flags});
}

/// A verify-all reply: mismatch flags at offset 9, the chip's main, ext and data sums at 10, 14 and 18.
Bytes VerifyReply(std::uint8_t flags, std::uint32_t main = 0, std::uint32_t ext = 0, std::uint32_t data = 0) {
  // Starts with status 0, not an acknowledgement, followed by the flags and three little-endian
  // sums. That makes 1 + 12 = 13 bytes after the status, 14 with it: the size the verify expects.
  return Reply(Concat({{0, flags}, Le32(main), Le32(ext), Le32(data)}));
}

class ChipOperationsTest : public testing::EngineFixture {
 protected:
  void SetUp() override { UseChip(16); }  // four program blocks

  void StartAuto(int channel) { BeginAuto(channel); }
  /// Acknowledges the four main flash blocks, checking each program request's block.
  void ProgramFourBlocks(int channel) {
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(LastSent(channel).Code(), link::kCmdProgramMain);
      // The block argument steps by 4. With four blocks the program requests carry 0, 4, 8 and 12.
      ASSERT_EQ(LastSent(channel).Argument(), 4 * i);
      Ack(channel);
    }
  }
};

// A blank chip skips the erase and goes straight to programming.
TEST_F(ChipOperationsTest, AutoOnBlankChipProgramsAndVerifiesAndStaysBusy) {
  StartAuto(0);
  EXPECT_EQ(LastSent(0).Code(), link::kCmdChip);
  EXPECT_EQ(LastSent(0).Argument(), link::kChipBlankCheck);
  Feed(0, BlankCheckReply(0));
  ProgramFourBlocks(0);
  EXPECT_EQ(LastSent(0).Argument(), link::kChipVerifyAll);
  EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::Verify);
  Feed(0, VerifyReply(0));
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"开始自动编程,目标芯片空检查......", "Current Chip is blank!",
                                                "Starting Data programming......", "编程完成，执行校验......",
                                                "Chip Verify Success!"}));
  EXPECT_EQ(Ch(0).Busy, 1);
  EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::Verify);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);
}

// Flag 0x01 marks only the main area as not blank. The extended and data areas are reported blank,
// and an erase request follows.
TEST_F(ChipOperationsTest, AutoOnNonBlankChipErasesFirst) {
  StartAuto(0);
  Feed(0, BlankCheckReply(0x01));
  EXPECT_EQ(LastSent(0).Argument(), link::kChipErase);
  Ack(0);
  ProgramFourBlocks(0);
  Feed(0, VerifyReply(0));
  EXPECT_EQ(Lines(0),
            (std::vector<std::string>{
                "开始自动编程,目标芯片空检查......", "Mian Flash is not blank!", "Extend Flash is blank!",
                "Data Flash is blank!", "Chip is not blank!", "Do Chip Erasing......", "Chip has been erased!",
                "Starting Data programming......", "编程完成，执行校验......", "Chip Verify Success!"}));
  EXPECT_EQ(Ch(0).Busy, 1);
}

// Every case runs on channel 3. Lines are compared only from the count taken before the case.
// Status 0x06 acknowledges. Other status bytes end the step with their own message: 0x15, 0x60 and
// 0xE1. A single acknowledgement byte, where 14 or 6 data bytes were expected, is reported as a
// reply that is out of step.
TEST_F(ChipOperationsTest, SingleStepsEndAsTheReplySays) {
  struct Case {
    const char* name;
    ChannelStarter start;
    Bytes reply;
    std::vector<std::string> lines;
    bool failed;
  };
  const Case cases[] = {
      {"blank", StartBlankCheck, BlankCheckReply(0), {"Do Chip blank checking......", "Current Chip is blank!"}, false},
      {"not blank by status",
       StartBlankCheck,
       Reply({0x15}),
       {"Do Chip blank checking......", "Chip is not blank!"},
       true},
      {"blank check error",
       StartBlankCheck,
       Reply({0x60}),
       {"Do Chip blank checking......", "编程接口错误：无响应!"},
       true},
      {"erase", StartErase, Reply({0x06}), {"Do Chip Erasing......", "Chip has been erased!"}, false},
      {"erase error", StartErase, Reply({0xE1}), {"Do Chip Erasing......", "Erase Error!"}, true},
      {"verify short reply",
       StartVerify,
       Reply({0x06}),
       {"编程完成，执行校验......",
        "An acknowledgement came where the verification's reply of 14 data bytes was expected: the unit answered a "
        "request twice or out of step!"},
       true},
      {"verify good", StartVerify, VerifyReply(0), {"编程完成，执行校验......", "Chip Verify Success!"}, false},
      {"verify main mismatch",
       StartVerify,
       VerifyReply(0x02, 0, 0xDEADBEEF),
       {"编程完成，执行校验......", "Main Falsh Verify Success!", "Chip Verify Failed!"},
       true},
      {"ext verify good",
       StartExtVerify,
       Reply(Concat({{6, 0}, Le32(0x77)})),
       {"Do Chip Ext. Falsh Data Verification......", "Ext. Flash Verify Success!"},
       false},
      {"ext verify mismatch",
       StartExtVerify,
       Reply(Concat({{0, 0}, Le32(0xA1B2C3)})),
       {"Do Chip Ext. Falsh Data Verification......", "Ext. Flash CheckSum Error,Chip=0x00A1B2C3,Buffer=0x00000077!"},
       true},
      {"data verify short reply",
       StartDataVerify,
       Reply({0x06}),
       {"Do Chip Data Flash Verification......",
        "An acknowledgement came where the data flash verification's reply of 6 data bytes was expected: the unit "
        "answered a request twice or out of step!"},
       true},
  };
  // The buffer sum that the extended verify compares with. A reply of 0x77 passes. 0xA1B2C3 fails,
  // and both sums are printed as eight hex digits.
  sums.ExtVerifySum = 0x77;
  for (const Case& c : cases) {
    const std::size_t before = reporter.lines.size();
    Begin(c.start, 3);
    Feed(3, c.reply);
    Quiet();
    EXPECT_EQ(LinesSince(before, 3), c.lines) << c.name;
    EXPECT_EQ(Gauge(3).colour, c.failed ? GaugeColour::Red : GaugeColour::Blue) << c.name;
    EXPECT_EQ(Ch(3).Busy, 0) << c.name;
    EXPECT_EQ(Gauge(3).position, Gauge(3).maximum) << c.name;
  }
}

// With the extended and data areas selected, each area gets its own line. Flags 0x05 set bits 0x01
// (main) and 0x04 (data), so those two show chip and buffer sums, while the extended area passes.
TEST_F(ChipOperationsTest, VerifyMismatchNamesEachSelectedArea) {
  settings.ProgramExtFlash = true;
  settings.ProgramDataFlash = true;
  sums.MainVerifySum = 0x11112222;
  sums.ExtVerifySum = 0x33334444;
  sums.DataVerifySum = 0x55556666;
  Begin(StartVerify, 0);
  Feed(0, VerifyReply(0x05, 0x0000ABCD, 0x33334444, 0xFEDCBA98));
  EXPECT_EQ(Lines(0), (std::vector<std::string>{
                          "编程完成，执行校验......", "Main Flash CheckSum Error,Chip=0x0000ABCD,Buffer=0x11112222!",
                          "Extend Falsh Verify Success!",
                          "Data Flash CheckSum Error,Chip=0xFEDCBA98,Buffer=0x55556666!", "Chip Verify Failed!"}));
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  EXPECT_EQ(Ch(0).Busy, 0);
}

// Two main blocks with code 0x95, then two data blocks with code 0x99. Programming alone ends
// without a verify and clears Busy.
TEST_F(ChipOperationsTest, ProgramGoesMainThenDataFlashWithoutAuto) {
  UseChip(8, 0, 8);  // two blocks in each area
  settings.ProgramDataFlash = true;
  Begin(StartProgramMain, 0);
  for (int i = 0; i < 4; ++i) Ack(0);
  std::vector<int> codes;
  for (const auto& r : Sent(0)) codes.push_back(r.Code());
  EXPECT_EQ(codes, (std::vector<int>{0x95, 0x95, 0x99, 0x99}));
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"Starting Data programming......",
                                                "Starting Data Flash Programming......", "E2 Data write success!"}));
  EXPECT_EQ(Ch(0).Busy, 0);
}

// Channel 1's first program block is answered with 0xE2, which ends only that channel. Its two
// requests were the blank check and that block. Channel 0 goes on to a successful verify.
TEST_F(ChipOperationsTest, AutoFailureMidProgrammingEndsTheChannelOnly) {
  StartAuto(0);
  StartAuto(1);
  Feed(0, BlankCheckReply(0));
  Feed(1, BlankCheckReply(0));
  Ack(0);
  Ack(1, 0xE2);
  for (int i = 0; i < 3; ++i) Ack(0);
  Feed(0, VerifyReply(0));
  EXPECT_EQ(Lines(1).back(), "Program Error!");
  EXPECT_EQ(Gauge(1).colour, GaugeColour::Red);
  EXPECT_EQ(Ch(1).Busy, 0);
  EXPECT_EQ(Lines(0).back(), "Chip Verify Success!");
  EXPECT_EQ(Sent(1).size(), 2u);
}

}  // namespace
}  // namespace tamselgp::operations
