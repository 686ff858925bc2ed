/*
 * Tests for requests that each carry 4,096 image bytes. The Send functions write one framed
 * request per call, taking the block number from the channel's BlockCounter. A block number counts
 * 1 KiB steps, so block k starts at byte k*1024 of its image. The Fill functions refuse any block
 * whose 4,096 bytes do not fit inside the image and then leave the buffer untouched. Decoded
 * messages are checked with the fixture's DecodeOne, Slice and ClosedByCheckWord helpers. The last
 * test covers PutFixedText.
 */
#include "link/transfer_requests.h"

#include <gtest/gtest.h>

#include "link/chip_requests.h"
#include "link/download_requests.h"
#include "link/fixed_text.h"
#include "link/protocol.h"
#include "link/request_senders.h"
#include "request_fixture.h"

namespace tamselgp::link {
namespace {

TEST(ProgramBlockTest, TwoChannelsInTheSameStepCarryTheirOwnBlocks) {
  RequestFixture fixture;
  auto& image = fixture.images->MainFlashImage;
  // Each byte is i>>4, so every 16-byte run differs and blocks taken from different offsets can be
  // told apart.
  for (std::size_t i = 0; i < 0x10000; ++i) image[i] = static_cast<std::uint8_t>(i >> 4);
  TestChannel left;
  TestChannel right;
  left.channel->BlockCounter = 0;
  right.channel->BlockCounter = 12;
  SendProgramMainBlock(*left.channel, fixture.Sources());
  SendProgramMainBlock(*right.channel, fixture.Sources());
  ASSERT_EQ(left.port.writes.size(), 1u);
  ASSERT_EQ(right.port.writes.size(), 1u);
  const Bytes a = DecodeOne(left.port.writes[0]);
  const Bytes b = DecodeOne(right.port.writes[0]);
  // A message of 4202 bytes is 104 header bytes, 4,096 image bytes and the 2-byte check word.
  ASSERT_EQ(a.size(), 4202u);
  ASSERT_EQ(b.size(), 4202u);
  // After the 0x95 command comes the block number, low byte first (0x0C 0x00 for 12), then the
  // fixture's FamilyCode, SeriesCode and ChipIndex.
  EXPECT_EQ(Slice(a, 0, 8), (Bytes{0x95, 0x00, 0x00, 80, 3, 7, 0x60, 0x10}));
  EXPECT_EQ(Slice(b, 0, 8), (Bytes{0x95, 0x0C, 0x00, 80, 3, 7, 0x60, 0x10}));
  EXPECT_EQ(Slice(a, 8, 6), (Bytes{0, 80, 3, 7, 0x5D, 5}));  // the parameter block at 8
  EXPECT_EQ(Slice(a, 104, 4096), Bytes(image.begin(), image.begin() + 4096));
  // Block 12 starts at 12*1024, so the right channel carries image bytes 0x3000 to 0x3FFF.
  EXPECT_EQ(Slice(b, 104, 4096), Bytes(image.begin() + 12 * 1024, image.begin() + 16 * 1024));
  EXPECT_TRUE(ClosedByCheckWord(a));
  EXPECT_TRUE(ClosedByCheckWord(b));
}

TEST(ProgramBlockTest, ExtAndDataFlashBlocksCountFromZero) {
  RequestFixture fixture;
  fixture.images->ExtFlashImage[4096] = 0x5E;
  fixture.images->DataFlashImage[4096] = 0xDA;
  TestChannel unit;
  unit.channel->BlockCounter = 4;
  SendProgramExtBlock(*unit.channel, fixture.Sources());
  SendProgramDataFlashBlock(*unit.channel, fixture.Sources());
  ASSERT_EQ(unit.port.writes.size(), 2u);
  const Bytes ext = DecodeOne(unit.port.writes[0]);
  const Bytes data = DecodeOne(unit.port.writes[1]);
  ASSERT_EQ(ext.size(), 4202u);
  ASSERT_EQ(data.size(), 4202u);
  // Both areas count from the start of their own image. With the counter at 4, each block begins
  // at byte 4*1024 = 4096, so the marker bytes set there land at payload offset 104.
  EXPECT_EQ(Slice(ext, 0, 3), (Bytes{0x96, 0x04, 0x00}));
  EXPECT_EQ(Slice(data, 0, 3), (Bytes{0x99, 0x04, 0x00}));
  EXPECT_EQ(ext[104], 0x5E);
  EXPECT_EQ(data[104], 0xDA);
  EXPECT_TRUE(ClosedByCheckWord(data));
}

/// A block is sent only when its 4,096 bytes lie inside its image (main 8 MiB, data 256 KiB, ext 64 KiB).
TEST(BlockBoundsTest, BlocksOutsideTheImageAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    TransferArea area;
    std::uint16_t block;
    std::uint32_t mainImageBase;
    bool sent;
  };
  // The last valid main block is 8188, because 8188*1024 + 4096 = 8 MiB exactly. A base of 0x1003
  // is taken as 0x1000, which pushes that same block 4 KiB past the end.
  const Case cases[] = {
      {"last main block", TransferArea::Main, 8188, 0, true},
      {"main block overlapping the end", TransferArea::Main, 8189, 0, false},
      {"main block past the end", TransferArea::Main, 8192, 0, false},
      {"largest block number", TransferArea::Main, 0xFFFF, 0, false},
      {"last main block pushed out by the image base", TransferArea::Main, 8188, 0x1003, false},
      {"last data block", TransferArea::Data, 252, 0, true},
      {"data block overlapping the end", TransferArea::Data, 253, 0, false},
      {"last ext block", TransferArea::Ext, 60, 0, true},
      {"ext block overlapping the end", TransferArea::Ext, 61, 0, false},
  };
  for (const auto& c : cases) {
    RequestFixture fixture;
    fixture.chip.MainImageBase = c.mainImageBase;
    fixture.chip.MainFlashParam = 0;
    // The buffers are pre-filled with 0xA5, so any byte written for a refused block shows up.
    const Bytes untouched(kProgramBlockLength, 0xA5);
    Bytes data(untouched), program(untouched), read(untouched);
    EXPECT_EQ(FillDataBlockRequest(data, c.area, c.block, fixture.Sources()) != 0, c.sent) << c.name;
    EXPECT_EQ(FillProgramBlockRequest(program, c.area, c.block, fixture.Sources()) != 0, c.sent) << c.name;
    EXPECT_EQ(FillReadBlockRequest(read, c.area, c.block, fixture.Sources()) != 0, c.sent) << c.name;
    if (!c.sent) {
      EXPECT_EQ(data, untouched) << c.name;
      EXPECT_EQ(program, untouched) << c.name;
      EXPECT_EQ(read, untouched) << c.name;
    }
    TestChannel unit;
    unit.channel->BlockCounter = c.block;
    // The send path, driven by BlockCounter, must refuse the same blocks and then write nothing to
    // the port.
    const bool sent = c.area == TransferArea::Main   ? SendProgramMainBlock(*unit.channel, fixture.Sources()) != 0
                      : c.area == TransferArea::Data ? SendProgramDataFlashBlock(*unit.channel, fixture.Sources()) != 0
                                                     : SendProgramExtBlock(*unit.channel, fixture.Sources()) != 0;
    EXPECT_EQ(sent, c.sent) << c.name;
    EXPECT_EQ(unit.port.writes.size(), c.sent ? 1u : 0u) << c.name;
  }
}

TEST(BlockBoundsTest, MainImageBaseShiftsTheBlockWithItsLowBitsCleared) {
  RequestFixture fixture;
  fixture.chip.MainImageBase = 0x100F;  // taken as 0x1000
  fixture.images->MainFlashImage[0x1000] = 0x42;
  Bytes message(kDataBlockRequestLength);
  // Block 0 reads from image offset 0x1000, so the marker lands at message[8], where the image
  // bytes of a 4,106-byte data request begin.
  ASSERT_EQ(FillDataBlockRequest(message, TransferArea::Main, 0, fixture.Sources()), 4106u);
  EXPECT_EQ(message[8], 0x42);
}

// PutFixedText copies up to the field width and stops at the first NUL. It pads the rest with
// zeros and drops any UTF-8 character that would not fit whole. It writes '?' when nothing would
// be copied. For example, "ab\xC3\xA9" in 3 bytes keeps "ab", because the 2-byte character has
// only 1 byte left.
TEST(FixedTextTest, CutPaddedAndNeverBlank) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t width;
    Bytes expected;
  };
  const Case cases[] = {
      {"empty", "", 4, {'?', 0, 0, 0}},
      {"shorter", "ab", 4, {'a', 'b', 0, 0}},
      {"exact", "abcd", 4, {'a', 'b', 'c', 'd'}},
      {"longer", "abcdef", 4, {'a', 'b', 'c', 'd'}},
      {"stops at NUL", std::string("ab\0cd", 5), 4, {'a', 'b', 0, 0}},
      {"NUL first", std::string("\0cd", 3), 4, {'?', 0, 0, 0}},
      {"cut inside a UTF-8 character", "ab\xC3\xA9", 3, {'a', 'b', 0}},
      {"UTF-8 character that fits", "a\xC3\xA9", 3, {'a', 0xC3, 0xA9}},
      {"only a character too wide", "\xE4\xB8\xAD", 2, {'?', 0}},
  };
  for (const auto& c : cases) {
    // The field is pre-filled with 0xEE, so any byte left unpadded shows up.
    Bytes field(c.width, 0xEE);
    PutFixedText(field, c.text);
    EXPECT_EQ(field, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tamselgp::link
