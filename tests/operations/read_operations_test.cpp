/*
 * Checks the reads of main, extended and data flash, and the checksum read. Each read request gets
 * a 4096-byte block that the engine writes into the matching image at that block's place, asking
 * for the next block only after the previous one arrives. A read writes its closing line and
 * reports the area read only when every block has passed. A refused, timed-out or abandoned read
 * puts the image back as it was before the read began.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Le32;
using testing::Reply;

/// A read reply: 4,096 data bytes, each the low byte of (block × 7 + its index).
Bytes BlockReply(int block) {
  // Makes each block's bytes distinct by block and index. For example, block 4 at index 4095 gives
  // 28 + 4095 = 4123, whose low byte is 0x1B.
  Bytes data(link::kDataBlockLength);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(block * 7 + i);
  return Reply(data);
}

class ReadOperationsTest : public testing::EngineFixture {};

TEST_F(ReadOperationsTest, MainFlashOf1024KiBIn256RequestsFillsTheImage) {
  UseChip(1024);
  Begin(StartReadMain, 0);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(LastSent(0).Code(), link::kCmdReadMain);
    // The request argument steps by 4 for each 4096-byte block, so request i asks for block 4·i.
    ASSERT_EQ(LastSent(0).Argument(), 4 * i);
    Feed(0, BlockReply(4 * i));
  }
  EXPECT_EQ(Sent(0).size(), 256u);
  for (std::size_t at : {std::size_t{0}, std::size_t{4095}, std::size_t{4096}, std::size_t{1024 * 1024 - 1}}) {
    // Recovers the block number that filled byte `at`. For example, at 4096 gives block 4, so the
    // expected byte is 4·7 + 0 = 28.
    const int block = static_cast<int>(at / 4096) * 4;
    EXPECT_EQ(images->MainFlashImage[at], static_cast<std::uint8_t>(block * 7 + at % 4096)) << at;
  }
  // The byte just past the 1024 KiB chip is never written and stays blank.
  EXPECT_EQ(images->MainFlashImage[1024 * 1024], image::kBlank);
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"Start Read Chip Memory......", "Main Data has bee read out!"}));
  EXPECT_EQ(reporter.areasRead, std::vector<link::TransferArea>{link::TransferArea::Main});
  EXPECT_EQ(Ch(0).Busy, 0);
}

TEST_F(ReadOperationsTest, ExtendedFlashOfRH850In8Requests) {
  UseChip(16, 128);
  Begin(StartReadExt, 0);
  for (int i = 0; i < 8; ++i) Feed(0, BlockReply(4 * i));
  EXPECT_EQ(Sent(0).size(), 8u);
  EXPECT_EQ(Sent(0).back().Code(), link::kCmdReadExt);
  // The last byte comes from request 7, block 28, at index 4095.
  EXPECT_EQ(images->ExtFlashImage[32 * 1024 - 1], static_cast<std::uint8_t>(28 * 7 + 4095));
  EXPECT_EQ(images->ExtFlashImage[32 * 1024], image::kBlank);
  EXPECT_EQ(Lines(0).back(), "Ext Memory Data has bee read out!");
}

TEST_F(ReadOperationsTest, FailedBlockStopsTheReadAndReportsNothingRead) {
  UseChip(16, 0, 16);
  Begin(StartReadDataFlash, 0);
  Feed(0, BlockReply(0));
  // The second block is refused after the first one arrived. No area is reported, and the refused
  // block's part of the image stays blank.
  Feed(0, Reply({0xC2}));
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"Start Read Chip E2 Data Memory......", "Pocket Check Sum Error!"}));
  EXPECT_TRUE(reporter.areasRead.empty());
  EXPECT_EQ(images->DataFlashImage[4096], image::kBlank);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
}

TEST_F(ReadOperationsTest, AReadThatDoesNotPassLeavesTheImageAsItWas) {
  // Two blocks arrive, then the read ends without passing: what had arrived is taken back out of the image.
  const struct {
    const char* how;
    std::function<void()> end;
  } endings[] = {
      {"refused", [this] { Feed(0, Reply({0xC2})); }},
      {"timed out",
       [this] {
         // Ticks until the watchdog frees the channel, capped at twice the start watchdog so a
         // channel that stays busy cannot loop forever.
         for (int tick = 0; tick < 2 * link::kWatchdogOnStart && Ch(0).Busy; ++tick) engine.SupervisionTick();
       }},
      {"abandoned", [this] { engine.ResetChannel(0, "hang-up"); }},
  };
  for (const auto& ending : endings) {
    UseChip(64);
    // Fills the first 64 KiB with 0x3C as a marker. The whole image is then compared, so even the
    // two blocks that did arrive must be undone.
    std::fill_n(images->MainFlashImage.begin(), 64 * 1024, std::uint8_t{0x3C});
    const image::ImageBytes before = images->MainFlashImage;
    Begin(StartReadMain, 0);
    Feed(0, BlockReply(0));
    Feed(0, BlockReply(4));
    ending.end();
    ASSERT_FALSE(reporter.ended.empty()) << ending.how;
    EXPECT_NE(reporter.ended.back().second.result, OperationResult::Passed) << ending.how;
    EXPECT_TRUE(images->MainFlashImage == before) << ending.how;
  }
  Identify(0);  // the reset forgot the unit
  // A read that passes keeps what it read.
  Begin(StartReadMain, 0);
  // Sixteen blocks, stepping by 4, cover the 64 KiB chip, so this read passes.
  for (int block = 0; block < 64; block += 4) Feed(0, BlockReply(block));
  // Byte 4096 comes from block 4 at index 0, which is 4·7 = 28, and stays in the image after the
  // pass.
  EXPECT_EQ(images->MainFlashImage[4096], static_cast<std::uint8_t>(4 * 7));
}

TEST_F(ReadOperationsTest, ChecksumLines) {
  Begin(StartReadChecksum, 0);
  EXPECT_EQ(LastSent(0).Argument(), link::kChipReadChecksums);
  // The payload is a status byte 0, a flags byte 0, then the main, extended and data flash sums,
  // each little-endian. Each sum is shown as eight hexadecimal digits.
  Feed(0, Reply(Concat({{0, 0}, Le32(0x89ABCDEF), Le32(0x1F), Le32(0xFFFFFFFF)})));
  EXPECT_EQ(Lines(0),
            (std::vector<std::string>{"Do Read Chip Checksum Data......", "Mian Flash CheckSum   = 0x89ABCDEF.",
                                      "Extend Flash CheckSum = 0x0000001F.", "Data Flash CheckSum   = 0xFFFFFFFF.",
                                      "Read CheckSum Success!"}));
  EXPECT_EQ(Ch(0).Busy, 0);

  Begin(StartReadChecksum, 0);
  // A refusal status ends the checksum read with its status text and a red gauge.
  Feed(0, Reply({0x40}));
  EXPECT_EQ(Lines(0).back(), "命令执行超时!");
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
}

}  // namespace
}  // namespace tamselgp::operations
