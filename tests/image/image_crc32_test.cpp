// The image CRC-32 (MPEG-2 parameters), checked against Boost.CRC as the reference implementation.
#include <gtest/gtest.h>

#include <boost/crc.hpp>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/image_crc32.h"
#include "record_images.h"

namespace tamselgp::image {
namespace {

using testing::RandomBytes;

// CRC-32/MPEG-2: polynomial 0x04C11DB7, initial value 0xFFFFFFFF, no reflection, no final XOR.
std::uint32_t BoostCrc(std::span<const std::uint8_t> bytes) {
  // The template arguments run width, polynomial, initial remainder, final XOR, input reflection
  // and output reflection.
  boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false> crc;
  crc.process_bytes(bytes.data(), bytes.size());
  return crc.checksum();
}

// The end index is inclusive, so 0 to 8 covers all nine characters of the catalogue's check
// string.
TEST(ImageCrc32, CatalogueCheckValue) {
  const std::string text = "123456789";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_EQ(ImageCrc32(bytes, 0, 8), 0x0376E6E7U);
  EXPECT_EQ(BoostCrc(bytes), 0x0376E6E7U);  // the reference agrees with the catalogue
}

TEST(ImageCrc32, MatchesBoostOverBuffersAndRanges) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> buffer;
    std::uint32_t start;
    std::uint32_t end;
  };
  const std::vector<Case> cases{
      {"one byte", RandomBytes(1, 11), 0, 0},
      {"a zero byte", {0x00}, 0, 0},
      {"255 random bytes", RandomBytes(255, 12), 0, 254},
      {"4097 random bytes", RandomBytes(4097, 13), 0, 4096},
      {"1 MiB and 3 random bytes", RandomBytes(0x100003, 14), 0, 0x100002},
      {"range inside a buffer", RandomBytes(10'000, 15), 1234, 8765},
      {"last byte alone", RandomBytes(100, 16), 99, 99},
      {"blank 64 KiB block", std::vector<std::uint8_t>(0x10000, 0xFF), 0, 0xFFFF},
      {"all-zero block", std::vector<std::uint8_t>(1000, 0x00), 0, 999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The span takes end - start + 1 bytes because ImageCrc32's end index counts as part of the
    // range.
    const auto range = std::span<const std::uint8_t>(c.buffer).subspan(c.start, c.end - c.start + 1);
    EXPECT_EQ(ImageCrc32(c.buffer, c.start, c.end), BoostCrc(range));
  }
}

// An empty range, whether end comes before start, the buffer is empty or start lies past the last
// byte, gives the initial value 0xFFFFFFFF, since no final XOR is applied; an end past the buffer
// is cut to its last byte.
TEST(ImageCrc32, EmptyAndClampedRanges) {
  const std::vector<std::uint8_t> buffer = RandomBytes(64, 17);
  const std::span<const std::uint8_t> all(buffer);
  EXPECT_EQ(ImageCrc32(buffer, 20, 19), 0xFFFFFFFFU) << "end < start";
  // A start of 0xFFFFFFFF with an end of 0 still counts as end before start.
  EXPECT_EQ(ImageCrc32(buffer, 0xFFFFFFFF, 0), 0xFFFFFFFFU) << "end < start";
  EXPECT_EQ(ImageCrc32({}, 0, 10), 0xFFFFFFFFU) << "empty buffer";
  EXPECT_EQ(ImageCrc32(buffer, 64, 100), 0xFFFFFFFFU) << "start past the buffer";
  EXPECT_EQ(ImageCrc32(buffer, 10, 1000), BoostCrc(all.subspan(10))) << "end past the buffer";
  EXPECT_EQ(ImageCrc32(buffer, 0, 0xFFFFFFFF), BoostCrc(all)) << "end far past the buffer";
}

}  // namespace
}  // namespace tamselgp::image
