// The chip commands of a simulated unit, driven by requests laid out by hand: blank check, erase, program,
// verify, read and checksums, judged by the chip's contents and by the replies the station decodes.
#include <gtest/gtest.h>

#include <boost/crc.hpp>
#include <numeric>

#include "sim/request_view.h"
#include "unit_requests.h"

namespace tamselgp::sim::test {
namespace {

using Mpeg2Crc = boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false>;

// Computes a 32-bit CRC with polynomial 0x04C11DB7, initial value all ones, no final XOR and no
// reflection (the MPEG-2 CRC-32).
std::uint32_t Crc(const Bytes& bytes) {
  Mpeg2Crc crc;
  crc.process_bytes(bytes.data(), bytes.size());
  return crc.checksum();
}

std::uint32_t ByteSum(const Bytes& bytes) {
  // Sums the bytes into 32 bits. Even 16 KiB of 0xFF only reaches 4,177,920, so the sum cannot
  // wrap.
  return std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0});
}

std::uint32_t Word32At(const Bytes& m, std::size_t at) {
  // Reads a little-endian 32-bit word. The top byte is widened before the 24-bit shift, so a value
  // of 0x80 or more is not shifted into the sign bit of int.
  return m[at] | (m[at + 1] << 8) | (m[at + 2] << 16) | (static_cast<std::uint32_t>(m[at + 3]) << 24);
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  // The i>>8 term makes each 256-byte stretch differ. With seed 1, offset 0 gives 1. Offset 256
  // gives 1+1792+1 = 1794, truncated to 0x02; without the term it would be 0x01 again, so a block
  // written at the wrong place would go unseen.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

Bytes ProgramBlock(std::uint8_t code, std::uint16_t block, const Bytes& data, const ParamFields& f = {}) {
  // The block number goes into the request header. The payload is the parameter block followed by
  // the data.
  return Request(code, block, Joined(ParamBlock(f), data));
}

/// The one reply to a request; fails the test when there is not exactly one.
Bytes Reply(SimulatedUnit& unit, const Bytes& request) {
  const std::vector<Bytes> messages = Exchange(unit, request);
  // EXPECT rather than ASSERT, because the helper returns a value. If there is no reply it returns
  // empty bytes; if there are several it returns the first.
  EXPECT_EQ(messages.size(), 1u);
  return messages.empty() ? Bytes{} : messages.front();
}

/// A unit whose chip holds 16 KiB of main flash, 4 KiB of data flash and 4 KiB of extended flash, each
/// programmed through the program requests; the images as the station would hold them.
struct ProgrammedUnit {
  SimulatedUnit unit;
  Bytes main = Pattern(16 * 1024, 1);
  Bytes data = Pattern(4 * 1024, 2);
  Bytes ext = Pattern(4 * 1024, 3);

  ProgrammedUnit() {
    // Block numbers count KiB. The 16 KiB of main flash go out as four 4 KiB requests at blocks 0,
    // 4, 8 and 12.
    for (std::uint16_t block = 0; block < 16; block += 4) {
      // Block 8, for example, takes main bytes 8192 to 12287.
      const Bytes slice(main.begin() + block * 1024, main.begin() + (block + 4) * 1024);
      EXPECT_EQ(link::CheckReply(Reply(unit, ProgramBlock(link::kCmdProgramMain, block, slice))), link::kStatusAck);
    }
    EXPECT_EQ(link::CheckReply(Reply(unit, ProgramBlock(link::kCmdProgramDataFlash, 0, data))), link::kStatusAck);
    EXPECT_EQ(link::CheckReply(Reply(unit, ProgramBlock(link::kCmdProgramExt, 0, ext))), link::kStatusAck);
  }
  // Builds parameter fields whose three sums match the images. The tests pair interfaceFlags 0x14
  // with byte sums and 0x04 with CRC-32.
  ParamFields WithSums(bool byteSums) const {
    ParamFields f;
    f.interfaceFlags = byteSums ? 0x14 : 0x04;
    f.mainSum = byteSums ? ByteSum(main) : Crc(main);
    f.dataSum = byteSums ? ByteSum(data) : Crc(data);
    f.extSum = byteSums ? ByteSum(ext) : Crc(ext);
    return f;
  }
};

// Copies the first `size` bytes of the area, so `size` must not exceed the area's length.
Bytes ChipBytes(const SimulatedUnit& unit, ChipArea area, std::size_t size) {
  const auto bytes = unit.Operations().Chip().Area(area);
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

TEST(SimulatedChipCommandsTest, ProgramRequestsFillEachAreaAtItsBlock) {
  ProgrammedUnit p;
  EXPECT_EQ(ChipBytes(p.unit, ChipArea::Main, p.main.size()), p.main);
  EXPECT_EQ(ChipBytes(p.unit, ChipArea::Data, p.data.size()), p.data);
  EXPECT_EQ(ChipBytes(p.unit, ChipArea::Ext, p.ext.size()), p.ext);
  // The byte just past the 16 KiB image must still be erased.
  EXPECT_EQ(p.unit.Operations().Chip().Area(ChipArea::Main)[p.main.size()], 0xFF) << "nothing beyond the blocks";
}

TEST(SimulatedChipCommandsTest, ReadRequestsReturnTheBlockFromEachArea) {
  ProgrammedUnit p;
  struct Case {
    std::uint8_t code;
    std::uint16_t block;
    const Bytes* image;
  };
  for (const Case& c : {Case{link::kCmdReadMain, 8, &p.main}, Case{link::kCmdReadDataFlash, 0, &p.data},
                        Case{link::kCmdReadExt, 0, &p.ext}}) {
    const Bytes reply = Reply(p.unit, Request(c.code, c.block, ParamBlock({})));
    // The 4096 data bytes start after the 8-byte reply header, and a 2-byte check word follows
    // them.
    ASSERT_EQ(reply.size(), link::kDataReplyLength);
    EXPECT_EQ(link::CheckReply(reply), link::kStatusOk);
    const auto from = c.image->begin() + c.block * 1024;
    EXPECT_TRUE(std::equal(from, from + 4096, reply.begin() + 8)) << int(c.code);
  }
  // Block 60 starts at offset 61440. The check covers the last 1024 data bytes before the check
  // word, all far beyond the 4 KiB that were programmed.
  const Bytes beyond = Reply(p.unit, Request(link::kCmdReadExt, 60, ParamBlock({})));
  EXPECT_TRUE(std::all_of(beyond.begin() + 8 + 4096 - 1024, beyond.end() - 2, [](auto b) { return b == 0xFF; }))
      << "past the 64 KiB of extended flash a read gives erased bytes";
}

TEST(SimulatedChipCommandsTest, VerifyAllComparesCrcOrByteSumsWithTheParameterBlock) {
  // Each kind of sum gets a fresh unit. Byte 9 of the reply is a mismatch mask: 0x01 for main,
  // 0x02 for extended and 0x04 for data flash.
  for (const bool byteSums : {false, true}) {
    ProgrammedUnit p;
    const ParamFields good = p.WithSums(byteSums);
    const Bytes reply = Reply(p.unit, Chip(link::kChipVerifyAll, good));
    ASSERT_EQ(link::CheckReply(reply), link::kStatusOk) << "a data reply";
    EXPECT_EQ(reply[9], 0) << "no mismatch, byte sums " << byteSums;
    EXPECT_EQ(Word32At(reply, 10), good.mainSum);
    // The sums come back as main at 10, extended at 14 and data at 18, so extended comes before
    // data.
    EXPECT_EQ(Word32At(reply, 14), good.extSum);
    EXPECT_EQ(Word32At(reply, 18), good.dataSum);

    ParamFields wrongExt = good;
    wrongExt.extSum ^= 0x100;
    EXPECT_EQ(Reply(p.unit, Chip(link::kChipVerifyAll, wrongExt))[9], 0x02);
    ParamFields wrongMainAndData = good;
    wrongMainAndData.mainSum += 1;
    wrongMainAndData.dataSum += 1;
    // Main and data wrong: 0x01 | 0x04 = 0x05.
    EXPECT_EQ(Reply(p.unit, Chip(link::kChipVerifyAll, wrongMainAndData))[9], 0x05);
  }
}

TEST(SimulatedChipCommandsTest, VerifyCoversOnlyTheMainWindowAndTheAreasTheChipHas) {
  ProgrammedUnit p;
  ParamFields f = p.WithSums(false);
  // Moving mainStart to 0x1000 limits the main comparison to bytes 4096 through 16383, so the sum
  // is taken over that tail.
  f.mainStart = 0x1000;
  f.mainSum = Crc(Bytes(p.main.begin() + 0x1000, p.main.end()));
  // Zero units means the chip has no data or extended flash.
  f.dataUnits = 0;
  f.extUnits = 0;
  f.dataSum = 0x1234;  // no data or extended flash: their sums are not compared
  f.extSum = 0;
  EXPECT_EQ(Reply(p.unit, Chip(link::kChipVerifyAll, f))[9], 0);
}

TEST(SimulatedChipCommandsTest, VerifyAllComparesTheAreasTheStationPrograms) {
  // The extended and data flash are compared only when the request's area flags say they are programmed;
  // their sums are wrong here, so a comparison shows.
  const struct {
    std::uint8_t areaFlags;
    std::uint8_t mismatches;
  } cases[] = {
      {0x00, 0x00},
      {kEraseExtFlag | kEraseDataFlag, 0x00},  // erased only: not programmed, not compared
      {kProgramExtFlag, 0x02},
      {kProgramDataFlag, 0x04},
      {kProgramExtFlag | kProgramDataFlag, 0x06},
  };
  ProgrammedUnit p;
  // Both sums are complemented, so they always differ from the chip's. A set bit in the mask
  // therefore shows that the area was compared.
  for (const auto& c : cases) {
    ParamFields f = p.WithSums(false);
    f.areaFlags = c.areaFlags;
    f.extSum = ~f.extSum;
    f.dataSum = ~f.dataSum;
    EXPECT_EQ(Reply(p.unit, Chip(link::kChipVerifyAll, f))[9], c.mismatches) << int(c.areaFlags);
    // Spoiling the main sum as well adds 0x01 in every case, whatever the area flags.
    f.mainSum = ~f.mainSum;
    EXPECT_EQ(Reply(p.unit, Chip(link::kChipVerifyAll, f))[9], c.mismatches | 0x01) << "the main flash always";
  }
  ParamFields mainOnly = p.WithSums(false);
  mainOnly.areaFlags = 0;
  mainOnly.extSum = ~mainOnly.extSum;
  // A single-area verification reports its result in byte 8, not in the byte-9 mask.
  EXPECT_NE(Reply(p.unit, Chip(link::kChipVerifyExt, mainOnly))[8], link::kStatusAck)
      << "a single-area verification compares its area whatever the flags";
}

TEST(SimulatedChipCommandsTest, EraseErasesTheMainFlashAndTheAreasItsFlagsName) {
  const struct {
    std::uint8_t areaFlags;
    // These are blank-check bits with main 0x01, extended 0x02 and data 0x04. The erase always
    // clears main. For example, kEraseExtFlag leaves only data flash holding data, giving 0x04.
    std::uint8_t leftNotBlank;  // blank check flags after the erase
  } cases[] = {
      {0x00, 0x06},
      {kProgramExtFlag | kProgramDataFlag, 0x06},  // programmed, not erased
      {kEraseExtFlag, 0x04},
      {kEraseDataFlag, 0x02},
      {kEraseExtFlag | kEraseDataFlag, 0x00},
  };
  for (const auto& c : cases) {
    // The erase changes the chip, so each case starts from a freshly programmed unit.
    ProgrammedUnit p;
    ParamFields f;
    f.areaFlags = c.areaFlags;
    EXPECT_EQ(link::CheckReply(Reply(p.unit, Chip(link::kChipErase, f))), link::kStatusAck);
    EXPECT_EQ(Reply(p.unit, Chip(link::kChipBlankCheck))[9], c.leftNotBlank) << int(c.areaFlags);
  }
}

TEST(SimulatedChipCommandsTest, AreaVerifyAndChecksumReplies) {
  ProgrammedUnit p;
  const ParamFields good = p.WithSums(false);
  for (const auto& [sub, sum] :
       {std::pair{link::kChipVerifyExt, good.extSum}, std::pair{link::kChipVerifyData, good.dataSum}}) {
    const Bytes match = Reply(p.unit, Chip(sub, good));
    EXPECT_EQ(link::CheckReply(match), link::kStatusOk);
    EXPECT_EQ(match[8], link::kStatusAck);
    EXPECT_EQ(Word32At(match, 10), sum);
    ParamFields wrong = good;
    // Both sums are spoilt, so whichever area the sub-function checks sees a mismatch.
    wrong.extSum = ~wrong.extSum;
    wrong.dataSum = ~wrong.dataSum;
    const Bytes mismatch = Reply(p.unit, Chip(sub, wrong));
    EXPECT_NE(mismatch[8], link::kStatusAck);
    EXPECT_EQ(Word32At(mismatch, 10), sum) << "the chip's own sum, for the station's error line";
  }
  // The checksum read returns CRC-32 values over the full images, in the same main, extended, data
  // order as verify-all.
  const Bytes sums = Reply(p.unit, Chip(link::kChipReadChecksums, good));
  EXPECT_EQ(link::CheckReply(sums), link::kStatusOk);
  EXPECT_EQ(Word32At(sums, 10), Crc(p.main));
  EXPECT_EQ(Word32At(sums, 14), Crc(p.ext));
  EXPECT_EQ(Word32At(sums, 18), Crc(p.data));
}

TEST(SimulatedChipCommandsTest, BlankCheckEraseAndProgrammingWithoutErase) {
  SimulatedUnit fresh;
  const Bytes blank = Reply(fresh, Chip(link::kChipBlankCheck));
  EXPECT_EQ(link::CheckReply(blank), link::kStatusAck);
  EXPECT_EQ(blank[9], 0) << "a new chip is blank";

  ProgrammedUnit p;
  EXPECT_EQ(Reply(p.unit, Chip(link::kChipBlankCheck))[9], 0x07) << "main, extended and data flash hold data";
  ParamFields mainOnly;
  mainOnly.dataUnits = 0;
  mainOnly.extUnits = 0;
  // With no data or extended flash declared, only the main bit 0x01 can be set.
  EXPECT_EQ(Reply(p.unit, Chip(link::kChipBlankCheck, mainOnly))[9], 0x01) << "areas the chip lacks are not checked";

  // Flash only clears bits: programming over old content leaves the AND of both.
  const Bytes again(4096, 0xF0);
  // The reply is ignored; only the stored bytes are checked.
  Reply(p.unit, ProgramBlock(link::kCmdProgramMain, 0, again));
  // For example, main[0] is 1 (Pattern seed 1, offset 0), and 0x01 & 0xF0 leaves 0x00.
  EXPECT_EQ(p.unit.Operations().Chip().Area(ChipArea::Main)[0], p.main[0] & 0xF0);

  // Built without parameter fields, this erase leaves all three areas blank. That differs from the
  // areaFlags-0 erase above, which left extended and data flash holding data.
  EXPECT_EQ(link::CheckReply(Reply(p.unit, Chip(link::kChipErase))), link::kStatusAck);
  EXPECT_EQ(Reply(p.unit, Chip(link::kChipBlankCheck))[9], 0);
}

TEST(SimulatedChipCommandsTest, RequestsThatDoNotFitTheirCommandAreRefused) {
  SimulatedUnit unit;
  struct Case {
    const char* name;
    Bytes request;
    std::uint8_t status;
  };
  Bytes lengthLies = Chip(link::kChipBlankCheck);
  // Byte 6 carries the payload length. The old check word is dropped and a fresh one appended, so
  // the length is the only fault.
  lengthLies[6] = 95;  // says 95 payload bytes, carries 96
  lengthLies.resize(lengthLies.size() - 2);
  testing::AppendCheckWord(lengthLies);
  const Case cases[] = {
      {"payload length disagrees with the message", lengthLies, 0xC1},
      {"program block without the parameter block", Request(link::kCmdProgramMain, 0, Bytes(4096, 0)), 0xC1},
      {"unknown sub-function", Chip(0x0777), link::kStatusUnknownCommand},
      {"data block before any download", Request(link::kCmdMainDataBlock, 0, Bytes(4096, 0)), 0xC3},
  };
  for (const Case& c : cases) EXPECT_EQ(link::CheckReply(Reply(unit, c.request)), c.status) << c.name;
  // The cases share one unit, and none of the refused requests may have written main flash.
  EXPECT_TRUE(unit.Operations().Chip().IsBlank(ChipArea::Main, {0, kChipMainSize}));
}

}  // namespace
}  // namespace tamselgp::sim::test
