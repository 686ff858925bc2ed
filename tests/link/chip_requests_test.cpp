#include "link/chip_requests.h"

#include <gtest/gtest.h>

#include "link/device_parameter_block.h"
#include "link/option_requests.h"
#include "link/protocol.h"
#include "link/request_senders.h"
#include "request_fixture.h"

namespace tamselgp::link {
namespace {

TEST(RestartRequestTest, EveryChannelSendsTheSameNineteenBytes) {
  const Bytes expected = {0xC0, 0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00,
                          0x00, 0xCD, 0x02, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int number : {0, 9}) {
    TestChannel unit;
    unit.channel->WorkBuffer.fill(static_cast<std::uint8_t>(number));  // what the last reply left there
    EXPECT_EQ(SendRestart(*unit.channel), expected.size());
    ASSERT_EQ(unit.port.writes.size(), 1u) << "channel " << number;
    EXPECT_EQ(unit.port.writes[0], expected) << "channel " << number;
  }
}

/// Every 106-byte request: the header, the device parameter block at offset 8, the check word.
TEST(ChipCommandTest, HeaderParameterBlockAndCheckWord) {
  struct Case {
    const char* name;
    std::uint8_t code;
    std::uint16_t argument;
  };
  const Case cases[] = {
      // the codes as the units know them, not our constants
      {"blank check", 0x93, 0x0005},      {"erase", 0x93, 0x0003},        {"verify all", 0x93, 0x0033},
      {"verify ext", 0x93, 0x0533},       {"verify data", 0x93, 0x0333},  {"read checksums", 0x93, 0x0063},
      {"read option", 0x93, 0x0055},      {"read main block 8", 0x9B, 8}, {"read ext block 28", 0x9C, 28},
      {"read data block 252", 0x9D, 252},
  };
  RequestFixture fixture;
  for (const auto& c : cases) {
    TestChannel unit;
    ASSERT_NE(SendChipCommand(*unit.channel, c.code, c.argument, fixture.Sources()), 0u) << c.name;
    ASSERT_EQ(unit.port.writes.size(), 1u) << c.name;
    const Bytes message = DecodeOne(unit.port.writes[0]);
    ASSERT_EQ(message.size(), 106u) << c.name;
    const Bytes header = {c.code,
                          static_cast<std::uint8_t>(c.argument & 0xFF),
                          static_cast<std::uint8_t>(c.argument >> 8),
                          80,
                          3,
                          7,
                          0x60,
                          0x00};
    EXPECT_EQ(Slice(message, 0, 8), header) << c.name;
    EXPECT_EQ(message[8 + 1], 80) << c.name;  // the parameter block's family code
    EXPECT_EQ(U16At(message, 8 + 16), 512) << c.name;
    EXPECT_TRUE(ClosedByCheckWord(message)) << c.name;
  }
}

TEST(ChipCommandTest, BlankCheckStartsWithCodeSubFunctionTargetAndLength) {
  RequestFixture fixture;
  TestChannel unit;
  SendChipCommand(*unit.channel, kCmdChip, kChipBlankCheck, fixture.Sources());
  ASSERT_EQ(unit.port.writes.size(), 1u);
  const Bytes message = DecodeOne(unit.port.writes[0]);
  ASSERT_EQ(message.size(), 106u);
  EXPECT_EQ(Slice(message, 0, 8), (Bytes{0x93, 0x05, 0x00, 80, 3, 7, 0x60, 0x00}));
  Bytes block(kDeviceParameterBlockSize);
  fixture.random.Seed(1);  // the same two random bytes as the request drew
  ASSERT_TRUE(FillDeviceParameterBlock(block, fixture.Sources()));
  EXPECT_EQ(Slice(message, 8, 96), block);
  EXPECT_TRUE(ClosedByCheckWord(message));
}

TEST(DeviceParameterBlockTest, EveryFieldAtItsOffset) {
  RequestFixture fixture;
  Bytes block(kDeviceParameterBlockSize, 0xEE);
  ASSERT_TRUE(FillDeviceParameterBlock(block, fixture.Sources()));
  struct Field {
    std::size_t offset;
    Bytes bytes;
  };
  const Field fields[] = {
      {0, {0, 80, 3, 7, 0x5D, 5}},                // zero, target bytes, download tag, auto detection
      {8, {0x31, 0x32, 0x94, 0x25, 0x83, 0x03}},  // settle times, power, interface, area flags and summary
      {14, {0x21, 0x22, 0x00, 0x02, 0, 0}},       // group, spare, main flash KiB, zero
      {20, {0x00, 0x00, 0xFF, 0x07}},             // main area 0 .. 0x7FFFF, address / 256
      {24, {0x80, 0x00, 0x80, 0x00}},             // data and extended size figures
      {28, {0x00, 0x04, 0x04, 0x00}},             // chip words
      {32, {0x88, 0x77, 0x66, 0x55}},             // main maker, main binary sum
      {36, {0x02, 0x01, 0xEE, 0xDD}},             // data maker, data binary sum
      {40, {0x0A, 0x09, 0x08, 0x07}},             // ext maker, ext binary sum
      {44, {0x1B, 0x1A, 0x2B, 0x2A}},             // configuration sums
      {48, {0x00, 0x00, 0x7F, 0x00}},             // ext area 0x01000000 .. 0x01007FFF: bits 8 to 23
      {52, {0x00, 0x20, 0x7F, 0x20}},             // data area 0xFF200000 .. 0xFF207FFF
      {56, {0xFE, 0, 0, 0, 0xF4, 0x01, 10, 11}},  // protection, zero, preset word 500, preset bytes
      {64, {0x44, 0x33, 0x22, 0x11}},             // main verify sum
      {68, {0x06, 0x05, 0x04, 0x03}},             // ext verify sum
      {72, {0xCC, 0xBB, 0xAA, 0x99}},             // data verify sum
      {76, {2, 5, 0x41, 0x42}},                   // clocks, insert and removal times
      {80, Bytes(16, 0)},
  };
  for (const auto& field : fields)
    EXPECT_EQ(Slice(block, field.offset, field.bytes.size()), field.bytes) << field.offset;
  EXPECT_LT(block[6], 255);
  EXPECT_LT(block[7], 255);
}

TEST(DeviceParameterBlockTest, ShortDestinationIsRefused) {
  RequestFixture fixture;
  Bytes block(kDeviceParameterBlockSize - 1, 0xEE);
  EXPECT_FALSE(FillDeviceParameterBlock(block, fixture.Sources()));
  EXPECT_EQ(block, Bytes(kDeviceParameterBlockSize - 1, 0xEE));
}

TEST(OptionRequestTest, WriteCheckWordLeavesOutTheLastConfigurationByte) {
  RequestFixture fixture;
  Bytes first(kOptionWriteLength + 8);
  fixture.random.Seed(7);
  ASSERT_EQ(FillOptionWriteRequest(first, fixture.Sources()), 1130u);
  first.resize(1130);
  EXPECT_EQ(Slice(first, 0, 8), (Bytes{0x93, 0x35, 0x00, 80, 3, 7, 0x60, 0x04}));
  EXPECT_EQ(Slice(first, 104, 1024), Bytes(fixture.config.Bytes.begin(), fixture.config.Bytes.end()));
  EXPECT_EQ(U16At(first, 1128), CheckWord(std::span(first).first(1127)));

  fixture.config.Bytes[1023] ^= 0x5A;  // offset 1127
  Bytes lastChanged(kOptionWriteLength);
  fixture.random.Seed(7);
  FillOptionWriteRequest(lastChanged, fixture.Sources());
  EXPECT_NE(lastChanged[1127], first[1127]);
  EXPECT_EQ(U16At(lastChanged, 1128), U16At(first, 1128));

  fixture.config.Bytes[1022] ^= 0x5A;  // offset 1126 is covered
  Bytes coveredChanged(kOptionWriteLength);
  fixture.random.Seed(7);
  FillOptionWriteRequest(coveredChanged, fixture.Sources());
  EXPECT_NE(U16At(coveredChanged, 1128), U16At(first, 1128));
}

TEST(OptionRequestTest, SentFramesCarryTheWriteAndTheRead) {
  RequestFixture fixture;
  chip::ClearChipConfig(fixture.config);
  TestChannel unit;
  SendOptionWrite(*unit.channel, fixture.Sources());
  SendOptionRead(*unit.channel, fixture.Sources());
  ASSERT_EQ(unit.port.writes.size(), 2u);
  const Bytes write = DecodeOne(unit.port.writes[0]);
  ASSERT_EQ(write.size(), 1130u);
  EXPECT_EQ(Slice(write, 104, 1024), Bytes(1024, 0xFF));
  const Bytes read = DecodeOne(unit.port.writes[1]);
  ASSERT_EQ(read.size(), 106u);
  EXPECT_EQ(Slice(read, 0, 3), (Bytes{0x93, 0x55, 0x00}));
  EXPECT_TRUE(ClosedByCheckWord(read));
}

}  // namespace
}  // namespace tamselgp::link
