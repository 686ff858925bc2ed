#pragma once

#include <cstdint>
#include <span>

namespace tamselgp::image {

/// CRC-32/MPEG-2 of buffer[start..end] (inclusive, clamped to the buffer): polynomial 0x04C11DB7, most
/// significant bit first, initial value 0xFFFFFFFF, no reflection, no final XOR. An empty range
/// (end < start) gives 0xFFFFFFFF. Table-driven, one look-up per byte.
std::uint32_t ImageCrc32(std::span<const std::uint8_t> buffer, std::uint32_t start, std::uint32_t end);

}  // namespace tamselgp::image
