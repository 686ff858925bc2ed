#include "link/firmware_requests.h"

#include <gtest/gtest.h>

#include "link/request_senders.h"
#include "request_fixture.h"

namespace tamselgp::link {
namespace {

/// Draws the largest value of every range asked for: M = 0xFFF4, every random byte 254.
class HighestRandom final : public platform::Random {
 public:
  void SeedFromClock() override {}
  std::uint32_t Below(std::uint32_t bound) override { return bound - 1; }
};

/// A firmware image whose bytes differ from their neighbours and from one block to the next.
std::unique_ptr<FirmwareImage> PatternedFirmware() {
  auto firmware = std::make_unique<FirmwareImage>();
  for (std::size_t i = 0; i < firmware->Bytes.size(); ++i) {
    firmware->Bytes[i] = static_cast<std::uint8_t>(i * 13 + (i >> 11) * 7 + 1);
  }
  return firmware;
}

/// The image bytes a block request carries, with its filler and mask undone as a unit undoes them: group
/// j's byte t (t < 3) is XORed with the filler byte 2,048 behind it and with the mask's low, high, low byte.
Bytes CarriedBytes(const Bytes& request) {
  const std::uint8_t low = request[2];
  const std::uint8_t high = request[3];
  Bytes carried;
  for (std::size_t j = 0; j < 512; ++j) {
    for (std::size_t t = 0; t < 3; ++t) {
      const std::size_t at = 8 + 4 * j + t;
      carried.push_back(request[at] ^ request[at + 2048] ^ (t == 1 ? high : low));
    }
  }
  return carried;
}

Bytes ExpectedBytes(const FirmwareImage& firmware, std::size_t block) {
  Bytes expected;
  for (std::size_t j = 0; j < 512; ++j) {
    for (std::size_t t = 0; t < 3; ++t) expected.push_back(firmware.Bytes[(block * 2048 + 4 * j + t) % 65536]);
  }
  return expected;
}

TEST(FirmwareBlockTest, BlocksCarryTheirNumberTimesFourAndThreeOfEachFourImageBytes) {
  const auto firmware = PatternedFirmware();
  platform::MtRandom random;
  random.Seed(3);
  struct Case {
    std::uint16_t block;
    std::uint8_t byte1;
  };
  for (const Case c : {Case{0, 0}, Case{1, 4}, Case{31, 124}, Case{64, 0}}) {
    SCOPED_TRACE(c.block);
    TestChannel unit;
    const std::size_t sent = SendFirmwareBlock(*unit.channel, c.block, *firmware, random);
    ASSERT_EQ(unit.port.writes.size(), 1u);
    EXPECT_EQ(sent, unit.port.writes[0].size());
    const Bytes request = DecodeOne(unit.port.writes[0]);
    ASSERT_EQ(request.size(), 4138u);
    EXPECT_EQ(request[0], 0xB7);
    EXPECT_EQ(request[1], c.byte1);
    EXPECT_EQ(Slice(request, 6, 2), (Bytes{0x20, 0x10}));
    EXPECT_EQ(CarriedBytes(request), ExpectedBytes(*firmware, c.block));
    for (std::size_t j = 0; j < 512; ++j) ASSERT_EQ(request[8 + 4 * j + 3], 0) << j;     // never sent
    for (std::size_t g = 0; g < 520; ++g) ASSERT_EQ(request[2056 + 4 * g + 3], 0) << g;  // filler groups end in 0
    EXPECT_TRUE(ClosedByCheckWord(request));
  }
}

TEST(FirmwareBlockTest, RandomValuesStayInTheirRanges) {
  const auto firmware = PatternedFirmware();
  HighestRandom random;
  TestChannel unit;
  SendFirmwareBlock(*unit.channel, 2, *firmware, random);
  const Bytes request = DecodeOne(unit.port.writes.at(0));
  EXPECT_EQ(U16At(request, 2), 0xFFF4);  // M
  EXPECT_EQ(Slice(request, 4, 2), (Bytes{254, 254}));
  for (std::size_t g = 0; g < 520; ++g) {
    ASSERT_EQ(Slice(request, 2056 + 4 * g, 4), (Bytes{254, 254, 254, 0})) << g;
  }
  EXPECT_EQ(CarriedBytes(request), ExpectedBytes(*firmware, 2));
}

TEST(FirmwareBlockTest, ConsecutiveBlocksDrawFreshMasksAndFiller) {
  const auto firmware = PatternedFirmware();
  platform::MtRandom random;
  random.Seed(11);
  TestChannel unit;
  SendFirmwareBlock(*unit.channel, 5, *firmware, random);
  SendFirmwareBlock(*unit.channel, 5, *firmware, random);
  const Bytes first = DecodeOne(unit.port.writes.at(0));
  const Bytes second = DecodeOne(unit.port.writes.at(1));
  EXPECT_NE(Slice(first, 2, 4), Slice(second, 2, 4));
  EXPECT_NE(Slice(first, 2056, 2080), Slice(second, 2056, 2080));
  EXPECT_EQ(CarriedBytes(first), CarriedBytes(second));
}

TEST(FirmwareFinishTest, IsTwelveFixedBytesClosedByTheCheckWordOfTheFirstTen) {
  TestChannel unit;
  SendFirmwareFinish(*unit.channel);
  const Bytes request = DecodeOne(unit.port.writes.at(0));
  ASSERT_EQ(request.size(), 12u);
  EXPECT_EQ(Slice(request, 0, 10), (Bytes{0xBD, 0x00, 0x52, 0x53, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(ClosedByCheckWord(request));
}

TEST(FirmwareRequestsTest, ShortBuffersBuildNothing) {
  const auto firmware = PatternedFirmware();
  HighestRandom random;
  Bytes buffer(4137);
  EXPECT_EQ(FillFirmwareBlockRequest(buffer, 0, *firmware, random), 0u);
  EXPECT_EQ(FillFirmwareFinishRequest(std::span(buffer).first(11)), 0u);
  EXPECT_EQ(FillFirmwareFinishRequest(std::span(buffer).first(12)), 12u);
}

}  // namespace
}  // namespace tamselgp::link
