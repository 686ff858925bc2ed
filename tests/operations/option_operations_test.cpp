/*
 * Checks option read and write on a 16 KiB chip. A read reply's 1024-byte payload is shown as a
 * block of configuration lines on the channel that sent it, and a refused read shows only its
 * start line and the refusal text. A write sends a 1130-byte request carrying the configuration
 * bytes from offset 104, and its acknowledgement or refusal decides the closing line and the
 * gauge.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;
using testing::Reply;

/// An option read reply: security byte 0x5A, option word k = 0x12345678 + k, ID code bytes 0xA0 + j.
Bytes OptionReadReply() {
  // The layout: byte 0 is the security setting, bytes 32–63 hold eight little-endian words, and
  // bytes 128–143 hold the ID code. For example, word 0 is 0x12345678 and is stored as 78 56 34
  // 12.
  Bytes payload(1024, 0xFF);
  payload[0] = 0x5A;
  for (std::uint32_t k = 0; k < 8; ++k) {
    const std::uint32_t word = 0x12345678 + k;
    for (int b = 0; b < 4; ++b) payload[32 + 4 * k + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  for (int j = 0; j < 16; ++j) payload[128 + j] = static_cast<std::uint8_t>(0xA0 + j);
  return Reply(payload);
}

class OptionOperationsTest : public testing::EngineFixture {
 protected:
  void SetUp() override { UseChip(16); }
};

TEST_F(OptionOperationsTest, ReadShowsTheConfigurationOnEachChannel) {
  Begin(StartOptionRead, 0);
  Begin(StartOptionRead, 1);
  EXPECT_EQ(LastSent(0).Argument(), link::kChipReadOption);
  const std::vector<std::string> block = {
      "",
      "Read Chip Config Option Data as Below: ",
      "    Chip Security Setting is : 0x5A.",
      "    Option Byte 00-03 : 0x12345678 0x12345679 0x1234567A 0x1234567B ",
      "    Option Byte 04-07 : 0x1234567C 0x1234567D 0x1234567E 0x1234567F ",
      "    Chip ID Code is : A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF",
  };
  std::size_t before = reporter.lines.size();
  // Channel 1 answers before channel 0 although it started second. Each block of lines must appear
  // on the channel whose reply produced it.
  Feed(1, OptionReadReply());
  EXPECT_EQ(LinesSince(before, 1), block);
  before = reporter.lines.size();
  Feed(0, OptionReadReply());
  EXPECT_EQ(LinesSince(before, 0), block);
  EXPECT_EQ(Ch(0).Busy, 0);
}

TEST_F(OptionOperationsTest, FailedReadShowsNothingOfTheConfiguration) {
  Begin(StartOptionRead, 0);
  // A refusal status instead of the 1024-byte payload writes its own text and no configuration
  // lines.
  Feed(0, Reply({0xB2}));
  EXPECT_EQ(Lines(0),
            (std::vector<std::string>{"Start Read Chip Option and Configuration Data......", "ID 检查错误或不匹配!"}));
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
}

TEST_F(OptionOperationsTest, WriteSendsTheConfigurationBlock) {
  config.Bytes[5] = 0x42;
  Begin(StartOptionWrite, 2);
  const testing::Request sent = LastSent(2);
  ASSERT_EQ(sent.bytes.size(), 1130u);
  EXPECT_EQ(sent.Argument(), link::kChipWriteOption);
  // Configuration byte 5 lands at request byte 109, because the configuration block starts at
  // offset 104.
  EXPECT_EQ(sent.bytes[104 + 5], 0x42);
  Ack(2, 0x06);
  EXPECT_EQ(Lines(2), (std::vector<std::string>{"Start Prog Chip Option and COnfiguration Data ......",
                                                "Write Chip Option and Config Success!"}));
  Begin(StartOptionWrite, 2);
  // A second write on the same channel is refused, and the refusal replaces the success line with
  // its status text.
  Ack(2, 0x36);
  EXPECT_EQ(Lines(2).back(), "芯片型号错误或不存在!");
  EXPECT_EQ(Gauge(2).colour, GaugeColour::Red);
}

}  // namespace
}  // namespace tamselgp::operations
