// Checksums of the image-file service, cross-checked against Python as the reference implementation:
// binascii.crc_hqx(data, 0xFFFF) is CRC-16/CCITT-FALSE and sum(data) the plain byte sum.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "image/image_file_service.h"
#include "support/temp_dir.h"

namespace tamselgp::image {
namespace {

// The two numbers the Python script prints, its CRC first and its byte sum second.
struct PeerChecksums {
  std::uint32_t crc{0};
  std::uint32_t sum{0};
};

#ifndef _WIN32
// Runs python3 over the bytes (through a file) and returns its CRC and sum.
PeerChecksums PythonChecksums(std::span<const std::uint8_t> bytes) {
  // The bytes travel through a file in a fresh temporary directory rather than a pipe, and both
  // paths are quoted with single quotes for the shell.
  const testing::TempDir dir;
  const auto data = dir.Write("data.bin", std::string(bytes.begin(), bytes.end()));
  const auto script = dir.Write("peer.py",
                                "import binascii, sys\n"
                                "d = open(sys.argv[1], 'rb').read()\n"
                                "print(binascii.crc_hqx(d, 0xFFFF), sum(d) & 0xFFFFFFFF)\n");
  const std::string command = "python3 '" + script.string() + "' '" + data.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  // When popen fails the test is marked failed and the zeros returned below do not match, so the
  // case fails again instead of passing by chance.
  EXPECT_NE(pipe, nullptr) << command;
  PeerChecksums result;
  if (pipe == nullptr) {
    return result;
  }
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    output += buffer;
  }
  // A non-zero status from pclose means python3 was missing or the script failed.
  EXPECT_EQ(pclose(pipe), 0) << "python3 failed: " << command;
  std::istringstream parsed(output);
  // The output is two decimal numbers separated by a space; any other output leaves the fields
  // short and fails here.
  EXPECT_TRUE(parsed >> result.crc >> result.sum) << "unexpected python3 output: " << output;
  return result;
}
#endif

// A fixed seed for mt19937 gives each case the same bytes on every run, so a mismatch can be
// reproduced.
std::vector<std::uint8_t> RandomBytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> bytes(length);
  for (auto& b : bytes) {
    b = static_cast<std::uint8_t>(byte(generator));
  }
  return bytes;
}

// GetQuorixCheckSumRT is the CRC-16/CCITT-FALSE the file's opening comment names, and 0x29B1 is
// that CRC's catalogue value for "123456789", indices 0 to 8 inclusive.
TEST(QuorixCheckSum, CatalogueCheckValue) {
  const std::string text = "123456789";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_EQ(GetQuorixCheckSumRT(bytes, 0, 8), 0x29B1);
}

struct PeerCase {
  const char* name;
  std::vector<std::uint8_t> buffer;
  std::uint32_t start;
  std::uint32_t end;
};

TEST(ImageChecksums, MatchPythonOverWholeBuffersAndRanges) {
#ifdef _WIN32
  // The peer runs through popen and a POSIX shell, so the whole comparison is skipped on Windows.
  GTEST_SKIP() << "POSIX only: python3, the peer, runs through popen and a POSIX shell";
#else
  const std::vector<PeerCase> cases{
      {"one byte", RandomBytes(1, 1), 0, 0},
      {"seven random bytes", RandomBytes(7, 2), 0, 6},
      {"256 random bytes", RandomBytes(256, 3), 0, 255},
      {"4097 random bytes", RandomBytes(4097, 4), 0, 4096},
      {"large random buffer", RandomBytes(300'003, 5), 0, 300'002},
      {"range inside a larger buffer", RandomBytes(10'000, 6), 1234, 8765},
      {"blank 1024-byte block", std::vector<std::uint8_t>(1024, 0xFF), 0, 1023},
  };
  for (const PeerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The range given to Python is the same inclusive slice start through end that the two service
    // functions sum.
    const auto range = std::span<const std::uint8_t>(c.buffer).subspan(c.start, c.end - c.start + 1);
    const PeerChecksums peer = PythonChecksums(range);
    EXPECT_EQ(GetQuorixCheckSumRT(c.buffer, c.start, c.end), peer.crc);
    EXPECT_EQ(GetBinaryCheckSumRT(c.buffer, c.start, c.end), peer.sum);
  }
#endif
}

TEST(ImageChecksums, BinarySumWrapsAt32Bits) {
  // 2^24 + 1 bytes of 0xFF sum to more than 2^32; the result is the sum modulo 2^32.
  const std::vector<std::uint8_t> bytes((1U << 24) + 1, 0xFF);
  // The exact total is taken in 64 bits and then masked to 32 bits, so the expected value is the
  // sum modulo 2^32 whatever its size.
  const std::uint64_t exact = 0xFFULL * bytes.size();
  EXPECT_EQ(GetBinaryCheckSumRT(bytes, 0, static_cast<std::uint32_t>(bytes.size() - 1)),
            static_cast<std::uint32_t>(exact & 0xFFFFFFFFULL));
}

struct ClampCase {
  const char* name;
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t expectStart;  // the range actually summed, as an index pair; expectEnd < expectStart = none
  std::uint32_t expectEnd;
};

TEST(ImageChecksums, RangesStayInsideTheBuffer) {
  const std::vector<std::uint8_t> buffer = RandomBytes(64, 7);
  // A range that is left with no bytes is written as 1, 0, an end before its start.
  const ClampCase cases[] = {
      {"end past the last byte is clamped", 10, 1000, 10, 63},
      {"end far past the buffer", 0, 0xFFFFFFFF, 0, 63},
      {"start past the end of the buffer", 64, 100, 1, 0},
      {"start after end", 20, 19, 1, 0},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint16_t expectedCrc = 0xFFFF;  // the CRC of no bytes is its initial value
    std::uint32_t expectedSum = 0;
    // A clamped case is compared with a call over the range that remains; an empty range keeps the
    // CRC's initial value and a sum of zero.
    if (c.expectStart <= c.expectEnd) {
      expectedCrc = GetQuorixCheckSumRT(buffer, c.expectStart, c.expectEnd);
      expectedSum = GetBinaryCheckSumRT(buffer, c.expectStart, c.expectEnd);
    }
    EXPECT_EQ(GetQuorixCheckSumRT(buffer, c.start, c.end), expectedCrc);
    EXPECT_EQ(GetBinaryCheckSumRT(buffer, c.start, c.end), expectedSum);
  }
  // An empty buffer gives the same empty-range values whatever indices it is asked for.
  EXPECT_EQ(GetQuorixCheckSumRT({}, 0, 10), 0xFFFF);
  EXPECT_EQ(GetBinaryCheckSumRT({}, 0, 10), 0U);
}

}  // namespace
}  // namespace tamselgp::image
