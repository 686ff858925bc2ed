#include "link/download_requests.h"

#include <gtest/gtest.h>

#include <numeric>

#include "link/protocol.h"
#include "link/request_senders.h"
#include "request_fixture.h"

namespace tamselgp::link {
namespace {

/// Undoes the scrambling of offsets 8 to 2055, written out here rather than taken from the builder.
Bytes Unscrambled(Bytes message) {
  const std::uint16_t key = U16At(message, 1);
  const std::uint16_t mask = key ^ kScrambleMask;
  for (std::size_t i = 8; i < 2056; i += 2) {
    message[i] ^= static_cast<std::uint8_t>(mask & 0xFF);
    message[i + 1] ^= static_cast<std::uint8_t>(mask >> 8);
  }
  return message;
}

Bytes DownloadConfig(RequestFixture& fixture, std::uint16_t key, int channelNumber) {
  TestChannel unit;
  SendDownloadConfig(*unit.channel, key, channelNumber, fixture.Sources());
  EXPECT_EQ(unit.port.writes.size(), 1u);
  if (unit.port.writes.empty()) return {};
  return DecodeOne(unit.port.writes[0]);
}

unsigned SumOf(const Bytes& message, std::size_t first, std::size_t last) {
  return std::accumulate(message.begin() + first, message.begin() + last + 1, 0u);
}

TEST(DownloadConfigTest, LayoutAfterUnscrambling) {
  RequestFixture fixture;
  const Bytes sent = DownloadConfig(fixture, 0x1234, 3);
  ASSERT_EQ(sent.size(), 2058u);
  EXPECT_EQ(Slice(sent, 0, 8), (Bytes{0x53, 0x34, 0x12, 80, 3, 7, 0x00, 0x08}));
  EXPECT_TRUE(ClosedByCheckWord(sent));  // over the scrambled bytes
  const Bytes m = Unscrambled(sent);
  EXPECT_EQ(Slice(m, 8, 4), (Bytes{'H', 'R', 'Z', 'W'}));
  EXPECT_EQ(Slice(m, 12, 6), (Bytes{0, 80, 3, 7, 0x5D, 5}));  // the parameter block at 12
  EXPECT_EQ(Slice(m, 108, 4), (Bytes{0x41, 0x66, 4, 12}));    // serial flags, project byte, length, 3 x 4 units
  EXPECT_EQ(Slice(m, 112, 12), (Bytes{0xF0, 0x03, 0, 0, 0x0D, 0x03, 0x02, 0x01, 0x4E, 0x61, 0xBC, 0x00}));
  EXPECT_EQ(Slice(m, 264, 16), (Bytes{'R', '7', 'F', '7', '0', '1', '5', '8', '7', 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Slice(m, 280, 13), (Bytes{'f', 'i', 'r', 'm', 'w', 'a', 'r', 'e', '.', 'h', 'e', 'x', 0}));
  EXPECT_EQ(Slice(m, 392, 4), (Bytes{0x66, 0x55, 0xCD, 0xAB}));  // main binary sum, file sum low 16 bits
  for (std::size_t close : {260u, 516u}) {
    EXPECT_EQ(U16At(m, close), CheckWord(std::span(m).subspan(8, close - 8))) << close;
    EXPECT_EQ((SumOf(m, 8, close + 1) + U16At(m, close + 2)) % 65536, 0u) << close;  // the negated sum
  }
  EXPECT_EQ(Slice(m, 520, 512), Slice(m, 8, 512));
  EXPECT_EQ(Slice(m, 1032, 1024), Bytes(fixture.config.Bytes.begin(), fixture.config.Bytes.end()));
  for (auto [first, count] : {std::pair{124u, 136u}, {328u, 64u}, {396u, 120u}})
    for (std::size_t i = first; i < first + count; ++i) EXPECT_LT(m[i], 255) << i;
}

/// Offsets that hold random bytes, or sums over them, in the unscrambled block (the copy included).
bool Varies(std::size_t offset) {
  const std::size_t o = offset >= 520 && offset < 1032 ? offset - 512 : offset;
  return o == 18 || o == 19 || (o >= 124 && o < 264) || (o >= 328 && o < 392) || (o >= 396 && o < 520);
}

TEST(DownloadConfigTest, DifferentKeysAgreeOnceEachIsUnscrambledWithItsOwnKey) {
  RequestFixture fixture;
  fixture.random.Seed(11);
  const Bytes first = DownloadConfig(fixture, 0x0001, 2);
  fixture.random.Seed(12);
  const Bytes second = DownloadConfig(fixture, 0xFFFE, 2);
  ASSERT_EQ(first.size(), 2058u);
  ASSERT_EQ(second.size(), 2058u);
  EXPECT_NE(Slice(first, 1, 2), Slice(second, 1, 2));
  const Bytes a = Unscrambled(first);
  const Bytes b = Unscrambled(second);
  std::size_t differing = 0;
  for (std::size_t i = 8; i < 2056; ++i) {
    if (Varies(i))
      differing += a[i] != b[i];
    else
      EXPECT_EQ(a[i], b[i]) << "offset " << i;
  }
  EXPECT_GT(differing, 100u);  // the random bytes were drawn anew
  EXPECT_NE(Slice(first, 8, 2048), Slice(second, 8, 2048));
}

TEST(DownloadConfigTest, EachChannelStartsItsOwnSerialNumbers) {
  RequestFixture fixture;
  const Bytes zero = Unscrambled(DownloadConfig(fixture, 77, 0));
  const Bytes nine = Unscrambled(DownloadConfig(fixture, 77, 9));
  ASSERT_EQ(zero.size(), 2058u);
  ASSERT_EQ(nine.size(), 2058u);
  EXPECT_EQ(Slice(zero, 116, 4), (Bytes{0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(Slice(nine, 116, 4), (Bytes{0x04 + 27, 0x03, 0x02, 0x01}));
}

TEST(DownloadConfigTest, FileNameField) {
  struct Case {
    const char* name;
    std::string file;
    Bytes expected;  // the 48 bytes at offset 280
  };
  const std::string sixty(60, 'N');
  Bytes question(48, 0);
  question[0] = '?';
  Case cases[] = {
      {"empty", "", question},
      {"sixty characters", sixty, Bytes(48, 'N')},
      {"forty-eight characters", std::string(48, 'K'), Bytes(48, 'K')},
  };
  for (auto& c : cases) {
    RequestFixture fixture;
    fixture.objectFileName = c.file;
    const Bytes m = Unscrambled(DownloadConfig(fixture, 500, 1));
    ASSERT_EQ(m.size(), 2058u) << c.name;
    EXPECT_EQ(Slice(m, 280, 48), c.expected) << c.name;
    EXPECT_LT(m[328], 255) << c.name;  // the random bytes behind the field are untouched by it
  }
}

TEST(DataBlockTest, MainBlockFourCarriesImageBytes4096To8191) {
  RequestFixture fixture;
  auto& image = fixture.images->MainFlashImage;
  for (std::size_t i = 0; i < 0x4000; ++i) image[i] = static_cast<std::uint8_t>(i ^ (i >> 8));  // C0, DB included
  TestChannel unit;
  EXPECT_NE(SendMainBlock(*unit.channel, 4, fixture.Sources()), 0u);
  ASSERT_EQ(unit.port.writes.size(), 1u);
  const Bytes m = DecodeOne(unit.port.writes[0]);
  ASSERT_EQ(m.size(), 4106u);
  EXPECT_EQ(Slice(m, 0, 8), (Bytes{0x55, 0x04, 0x00, 80, 3, 7, 0x00, 0x10}));
  EXPECT_EQ(Slice(m, 8, 4096), Bytes(image.begin() + 4096, image.begin() + 8192));
  EXPECT_TRUE(ClosedByCheckWord(m));
}

TEST(DataBlockTest, DataFlashArgumentContinuesAfterMainFlash) {
  RequestFixture fixture;
  auto& data = fixture.images->DataFlashImage;
  for (std::size_t i = 0; i < 8192; ++i) data[i] = static_cast<std::uint8_t>(i * 5);
  TestChannel unit;
  unit.channel->BlockCounter = 0;
  SendDataFlashBlock(*unit.channel, fixture.Sources());
  unit.channel->BlockCounter = 4;
  SendDataFlashBlock(*unit.channel, fixture.Sources());
  ASSERT_EQ(unit.port.writes.size(), 2u);
  const Bytes first = DecodeOne(unit.port.writes[0]);
  const Bytes second = DecodeOne(unit.port.writes[1]);
  ASSERT_EQ(first.size(), 4106u);
  ASSERT_EQ(second.size(), 4106u);
  EXPECT_EQ(Slice(first, 0, 3), (Bytes{0x55, 0x00, 0x02}));   // 512
  EXPECT_EQ(Slice(second, 0, 3), (Bytes{0x55, 0x04, 0x02}));  // 516
  EXPECT_EQ(Slice(first, 8, 4096), Bytes(data.begin(), data.begin() + 4096));
  EXPECT_EQ(Slice(second, 8, 4096), Bytes(data.begin() + 4096, data.begin() + 8192));
  EXPECT_TRUE(ClosedByCheckWord(second));
}

TEST(DataBlockTest, ExtBlockUsesItsOwnCode) {
  RequestFixture fixture;
  fixture.images->ExtFlashImage[8 * 1024] = 0xC0;
  TestChannel unit;
  SendExtBlock(*unit.channel, 8, fixture.Sources());
  ASSERT_EQ(unit.port.writes.size(), 1u);
  const Bytes m = DecodeOne(unit.port.writes[0]);
  ASSERT_EQ(m.size(), 4106u);
  EXPECT_EQ(Slice(m, 0, 3), (Bytes{0x5A, 0x08, 0x00}));
  EXPECT_EQ(m[8], 0xC0);
  EXPECT_TRUE(ClosedByCheckWord(m));
}

}  // namespace
}  // namespace tamselgp::link
