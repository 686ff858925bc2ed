#pragma once

#include <cstdint>
#include <span>

#include "image/byte_range.h"

namespace tamselgp::image {

/// Which 32-bit sum an area's verify sum is: the CRC-32 ("Use CRC Sum" ticked) or the 32-bit byte sum.
enum class VerifySumKind { Crc32, Sum32 };

/// The three sums of one area, as ImageSums keeps them for each area.
struct AreaSums {
  std::uint32_t verify;  // ImageCrc32 or the 32-bit byte sum, as asked
  std::uint16_t binary;  // the low 16 bits of the 32-bit byte sum
  std::uint16_t maker;   // the maker checksum (CRC-16/CCITT-FALSE)
};

/// The sums of image[range.start..range.end] (inclusive indexes, clamped to the image).
AreaSums SumArea(std::span<const std::uint8_t> image, IndexRange range, VerifySumKind kind);

}  // namespace tamselgp::image
