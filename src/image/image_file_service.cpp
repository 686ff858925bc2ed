/*
 * Computes the image checksums over a clamped, inclusive range: a CRC-16/CCITT-FALSE built on the
 * shared MSB-first CRC template, and a plain 32-bit byte sum.
 */
#include "image/image_file_service.h"

#include "image/byte_range.h"
#include "image/crc_tables.h"

namespace tamselgp::image {

namespace {

using Crc16CcittFalse = MsbFirstCrc<std::uint16_t, 0x1021>;
constexpr std::uint16_t kCrcInitial = 0xFFFF;

}  // namespace

std::uint16_t GetQuorixCheckSumRT(std::span<const std::uint8_t> buffer, std::uint32_t start, std::uint32_t end) {
  return Crc16CcittFalse::Update(kCrcInitial, ClampedRange(buffer, start, end));
}

std::uint32_t GetBinaryCheckSumRT(std::span<const std::uint8_t> buffer, std::uint32_t start, std::uint32_t end) {
  // The unsigned sum wraps modulo 2^32 on overflow.
  std::uint32_t sum = 0;
  for (const std::uint8_t byte : ClampedRange(buffer, start, end)) {
    sum += byte;
  }
  return sum;
}

}  // namespace tamselgp::image
