#include "image/image_crc32.h"

#include <array>
#include <cstddef>

#include "image/byte_range.h"

namespace tamselgp::image {
namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;
constexpr std::uint32_t kInitial = 0xFFFFFFFF;

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    auto crc = static_cast<std::uint32_t>(i << 24);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) != 0 ? (crc << 1) ^ kPolynomial : crc << 1;
    table[i] = crc;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t ImageCrc32(std::span<const std::uint8_t> buffer, std::uint32_t start, std::uint32_t end) {
  std::uint32_t crc = kInitial;
  for (const std::uint8_t byte : ClampedRange(buffer, start, end)) crc = (crc << 8) ^ kTable[(crc >> 24) ^ byte];
  return crc;
}

}  // namespace tamselgp::image
