#include "image/image_file_service.h"

#include <array>
#include <cstddef>

#include "image/byte_range.h"

namespace tamselgp::image {

namespace {

constexpr std::uint16_t kCrcPolynomial = 0x1021;
constexpr std::uint16_t kCrcInitial = 0xFFFF;

// CRC of each possible high byte, MSB first: crc' = (crc << 8) ^ table[(crc >> 8) ^ byte].
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    auto crc = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ kCrcPolynomial)
                                : static_cast<std::uint16_t>(crc << 1);
    }
    table[i] = crc;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::uint16_t GetQuorixCheckSumRT(std::span<const std::uint8_t> buffer, std::uint32_t start, std::uint32_t end) {
  std::uint16_t crc = kCrcInitial;
  for (const std::uint8_t byte : ClampedRange(buffer, start, end)) {
    crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ byte) & 0xFF]);
  }
  return crc;
}

std::uint32_t GetBinaryCheckSumRT(std::span<const std::uint8_t> buffer, std::uint32_t start, std::uint32_t end) {
  std::uint32_t sum = 0;
  for (const std::uint8_t byte : ClampedRange(buffer, start, end)) {
    sum += byte;
  }
  return sum;
}

}  // namespace tamselgp::image
