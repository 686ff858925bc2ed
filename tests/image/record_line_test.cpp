// One record line at a time: result codes, where the data bytes land and what the file sum counts.
// Every fixture line is written out in full; the checksums were worked out by hand from the record
// rules (Intel HEX: all bytes sum to 0; S-record: count, address, data and checksum sum to 0xFF).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "image/hex_pair.h"
#include "image/hex_reader.h"
#include "image/record_reader.h"
#include "image/srecord_reader.h"
#include "record_images.h"

namespace tamselgp::image {
namespace {

using testing::MainArea;
using testing::SetBytes;
using testing::SinkImages;

// Bytes one or more lines leave in the image at one address.
struct Run {
  std::uint32_t address;
  std::vector<std::uint8_t> bytes;
};

// Lines read in order with the code each must give, and every byte they store, in address order.
struct LinesCase {
  const char* name;
  std::vector<std::pair<std::string, int>> lines;
  std::vector<Run> stored;
};

const std::vector<std::uint8_t> k11223344{0x11, 0x22, 0x33, 0x44};

// 0x200000 bytes cover the highest byte any case stores: segment FFFF puts its four bytes at
// 0x0010FFE0..0x0010FFE3.
constexpr std::size_t kImageSize = 0x200000;  // room for the segment and linear cases

// Checks the image, the sum and the address range against `stored`: stored bytes where they belong,
// nothing anywhere else.
void ExpectStored(const SinkImages& images, const RecordSink& sink, const std::vector<Run>& stored) {
  // Every run's bytes are counted, summed, and folded into the lowest first address and highest
  // last address, to match what the sink reports.
  std::size_t count = 0;
  std::uint32_t sum = 0;
  // low starts at the largest value so the first run replaces it. With no runs, the sink must
  // still report start 0xFFFFFFFF and end 0.
  std::uint32_t low = 0xFFFFFFFF;
  std::uint32_t high = 0;
  for (const Run& run : stored) {
    // ASSERT returns from this helper before std::equal can read past the image.
    ASSERT_LE(run.address + run.bytes.size(), images.main.size());
    EXPECT_TRUE(std::equal(run.bytes.begin(), run.bytes.end(), images.main.begin() + run.address))
        << "bytes at 0x" << std::hex << run.address;
    count += run.bytes.size();
    sum = std::accumulate(run.bytes.begin(), run.bytes.end(), sum);
    low = std::min(low, run.address);
    // The last address of a run, e.g. four bytes at 0x10 end at 0x13.
    high = std::max(high, static_cast<std::uint32_t>(run.address + run.bytes.size() - 1));
  }
  // Stored bytes are found by comparing against 0xFF, so this count is exact only because no
  // fixture stores a 0xFF data byte.
  EXPECT_EQ(SetBytes(images.main), count) << "bytes stored outside the expected runs";
  // The sum includes bytes from lines given code 4, because a wrong checksum still stores and sums
  // the data.
  EXPECT_EQ(sink.sum, sum);
  EXPECT_EQ(sink.start, low);
  EXPECT_EQ(sink.end, high);
  // Every run lies inside the main area 0..kImageSize-1, so nothing may be dropped.
  EXPECT_EQ(sink.dropped, 0U);
}

// Codes seen in the cases: 0 for an accepted line; 1 when the colon is missing; 3 for a type 02 or
// 04 record whose address field is not 0000; 4 for a short line or a checksum mismatch; 5 for an
// unknown type with a non-zero count.
TEST(ParseHexRecord, CodesAndStoredBytes) {
  // Each case's lines are read in order against one sink and one set of bases, so base records
  // affect only the later lines of the same case.
  const std::vector<LinesCase> cases{
      // Data records.
      {"data record at its address field", {{":040010001122334442", 0}}, {{0x10, k11223344}}},
      {"lower-case digits", {{":04001000aabbccddde", 0}}, {{0x10, {0xAA, 0xBB, 0xCC, 0xDD}}}},
      {"sixteen data bytes",
       {{":10010000404142434445464748494A4B4C4D4E4F77", 0}},
       {{0x100, {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F}}}},
      {"wrong checksum: code 4, bytes stored and summed", {{":040010001122334443", 4}}, {{0x10, k11223344}}},
      {"a malformed digit is decoded by the letter rule and caught by the checksum",
       {{":0400100011G2334442", 4}},
       {{0x10, {0x11, 0x02, 0x33, 0x44}}}},
      {"checksum missing: refused whole", {{":0400100011223344", 4}}, {}},
      {"one data byte missing: refused whole", {{":04001000112233", 4}}, {}},
      {"shorter than the record header", {{":0400", 4}}, {}},
      {"a count digit alone", {{":1", 4}}, {}},
      // Count 0: accepted and ignored whatever follows.
      {"count 0 data record with a wrong checksum", {{":00001000FF", 0}}, {}},
      {"count 0 with an unknown type", {{":00000007F9", 0}}, {}},
      {"count 0 with nothing after it", {{":00", 0}}, {}},
      {"count 0 end record in lower case", {{":00000001ff", 0}}, {}},
      {"count 0 type 04 sets no base", {{":000000040001FB", 0}, {":040000001122334452", 0}}, {{0, k11223344}}},
      // Other types.
      {"type 01 with data", {{":01000001AA54", 0}}, {}},
      {"type 03", {{":0400000300001234B3", 0}}, {}},
      {"type 05", {{":0400000500001234B1", 0}}, {}},
      {"type 06", {{":0100000600F9", 5}}, {}},
      {"type FF", {{":010000FF0000", 5}}, {}},
      // Start character.
      {"no colon", {{"040010001122334442", 1}}, {}},
      {"blank before the colon", {{" :040010001122334442", 1}}, {}},
      {"semicolon", {{";040010001122334442", 1}}, {}},
      {"empty line", {{"", 1}}, {}},
      // Address bases.
      {"linear 0001 and address field 0000",
       {{":020000040001F9", 0}, {":040000001122334452", 0}},
       {{0x00010000, k11223344}}},
      {"segment 1000 and address field 0010",
       {{":020000021000EC", 0}, {":040010001122334442", 0}},
       {{0x00010010, k11223344}}},
      {"segment and linear bases both added",
       {{":020000021000EC", 0}, {":020000040001F9", 0}, {":040010001122334442", 0}},
       {{0x00020010, k11223344}}},
      {"bases stay in force for every later record",
       {{":020000040001F9", 0}, {":040010001122334442", 0}, {":040020001122334432", 0}},
       {{0x00010010, k11223344}, {0x00010020, k11223344}}},
      {"a later linear base replaces the earlier one",
       {{":020000040001F9", 0}, {":02000004FFFFFC", 0}, {":020000040000FA", 0}, {":040010001122334442", 0}},
       {{0x10, k11223344}}},
      {"segment FFFF reaches past 1 MiB",
       {{":02000002FFFFFE", 0}, {":04FFF0001122334463", 0}},
       {{0x0010FFE0, k11223344}}},
      {"the sum of bases and field wraps at 2^32",
       {{":02000004FFFFFC", 0}, {":020000021000EC", 0}, {":040020001122334432", 0}},
       {{0x20, k11223344}}},
      {"type 02 with address field 0001 is refused and sets no base",
       {{":020001021000EB", 3}, {":040010001122334442", 0}},
       {{0x10, k11223344}}},
      {"type 04 with address field 0100 is refused and sets no base",
       {{":020100040001F8", 3}, {":040000001122334452", 0}},
       {{0, k11223344}}},
      {"type 04 with a wrong checksum", {{":020000040001FA", 4}}, {}},
      {"type 04 without its value bytes", {{":0200000400", 4}}, {}},
  };
  // Each case gets fresh images, sink and bases, so no base or sum carries over from one case to
  // the next.
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    SinkImages images(kImageSize);
    RecordSink sink = images.Sink(MainArea(0, kImageSize - 1));
    // Holds the segment and linear bases set by type 02 and 04 records. ParseHexRecord adds both
    // bases to each data record's address field.
    HexAddressBases bases;
    // Each line's code is checked on its own; a refused line does not stop the lines after it.
    for (const auto& [line, code] : c.lines) EXPECT_EQ(ParseHexRecord(line, bases, sink), code) << line;
    ExpectStored(images, sink, c.stored);
  }
}

// S-records need no base state: the address field is 2, 3 or 4 bytes by type. Codes are 1 without
// a leading upper-case S, 2 for a type outside 0 to 9 except the accepted ones, and 4 for a short
// line or a checksum mismatch. An S9 line does not end reading.
TEST(ParseSRecord, CodesAndStoredBytes) {
  const std::vector<LinesCase> cases{
      {"S1: two address bytes", {{"S1070010112233443E", 0}}, {{0x10, k11223344}}},
      {"S2: three address bytes", {{"S20801234511223344E4", 0}}, {{0x012345, k11223344}}},
      {"S3: four address bytes", {{"S30900100020112233441C", 0}}, {{0x00100020, k11223344}}},
      {"lower-case digits", {{"S1070010aabbccddda", 0}}, {{0x10, {0xAA, 0xBB, 0xCC, 0xDD}}}},
      {"S1 without data bytes", {{"S1030010EC", 0}}, {}},
      {"wrong checksum: code 4, bytes stored and summed", {{"S1070010112233443F", 4}}, {{0x10, k11223344}}},
      {"a malformed digit is decoded by the letter rule and caught by the checksum",
       {{"S107001011G233443E", 4}},
       {{0x10, {0x11, 0x02, 0x33, 0x44}}}},
      {"checksum cut short: refused whole", {{"S1070010112233443", 4}}, {}},
      {"one data byte missing: refused whole", {{"S1070010112233", 4}}, {}},
      {"count too small for the address", {{"S1020010ED", 4}}, {}},
      {"count only", {{"S10", 4}}, {}},
      {"no S", {{"1070010112233443E", 1}}, {}},
      {"lower-case s", {{"s1070010112233443E", 1}}, {}},
      {"empty line", {{"", 1}}, {}},
      {"S4", {{"S4070010112233443E", 2}}, {}},
      {"S6", {{"S604000003F8", 2}}, {}},
      {"type letter", {{"SA070010112233443E", 2}}, {}},
      {"type blank", {{"S 070010112233443E", 2}}, {}},
      {"S alone", {{"S", 2}}, {}},
      {"S0 header", {{"S00600004844521B", 0}}, {}},
      {"S5 count", {{"S5030003F9", 0}}, {}},
      {"S7 end", {{"S70500000000FA", 0}}, {}},
      {"S8 end", {{"S804000000FB", 0}}, {}},
      {"S9 end", {{"S9030000FC", 0}}, {}},
      {"S9 with garbage after it", {{"S9zz", 0}}, {}},
      {"records on both sides of an end record",
       {{"S1070010112233443E", 0}, {"S9030000FC", 0}, {"S1070020112233442E", 0}},
       {{0x10, k11223344}, {0x20, k11223344}}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    SinkImages images(kImageSize);
    RecordSink sink = images.Sink(MainArea(0, kImageSize - 1));
    // Unlike ParseHexRecord, the call takes only the sink.
    for (const auto& [line, code] : c.lines) EXPECT_EQ(ParseSRecord(line, sink), code) << line;
    ExpectStored(images, sink, c.stored);
  }
}

// Each character counts as its offset from '0', or as 10 onward for letters of either case, and
// the pair is high times 16 plus low, truncated to 8 bits. Example: '9','A' gives 9 × 16 + 10 =
// 154 = 0x9A.
TEST(HexPairToByte, DecodesWithoutValidation) {
  struct Case {
    char high;
    char low;
    std::uint8_t byte;
  };
  const Case cases[] = {
      {'0', '0', 0x00}, {'F', 'F', 0xFF}, {'a', 'b', 0xAB},
      {'9', 'A', 0x9A}, {'G', '0', 0x00},  // 16 x 16 = 256: modulo 256
      {'0', 'G', 0x10},                    // 'G' counts 16
      {':', '0', 0xA0},                    // ':' - '0' = 10
      {'z', 'z', 0x53},                    // 35 x 16 + 35 = 595 = 0x253
      {'/', '0', 0xF0},                    // '/' - '0' = -1: -16 modulo 256
  };
  for (const Case& c : cases) {
    // The pair is streamed so a failing case shows which characters it was.
    EXPECT_EQ(HexPairToByte(c.high, c.low), c.byte) << c.high << c.low;
  }
}

}  // namespace
}  // namespace tamselgp::image
