/*
 * Computes CRC-32/MPEG-2 over a clamped, inclusive image range through the shared table-driven
 * MSB-first CRC template, with no final XOR.
 */
#include "image/image_crc32.h"

#include "image/byte_range.h"
#include "image/crc_tables.h"

namespace tamselgp::image {
namespace {

using Crc32Mpeg2 = MsbFirstCrc<std::uint32_t, 0x04C11DB7>;
constexpr std::uint32_t kInitial = 0xFFFFFFFF;

}  // namespace

std::uint32_t ImageCrc32(std::span<const std::uint8_t> buffer, std::uint32_t start, std::uint32_t end) {
  return Crc32Mpeg2::Update(kInitial, ClampedRange(buffer, start, end));
}

}  // namespace tamselgp::image
