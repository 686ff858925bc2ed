#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image_buffer.h"

namespace tamselgp::image {

/// The main, data and extended flash images, sized for the largest areas of the chip table.
inline constexpr std::size_t kMainImageSize = 0x800000;  // 8 MiB
inline constexpr std::size_t kDataImageSize = 0x40000;   // 256 KiB
inline constexpr std::size_t kExtImageSize = 0x10000;    // 64 KiB
inline constexpr std::uint8_t kBlank = 0xFF;

/// The three images, allocated once at start-up and never resized.
struct MemoryImages {
  ImageBytes MainFlashImage = ImageBytes(kMainImageSize, kBlank);
  ImageBytes DataFlashImage = ImageBytes(kDataImageSize, kBlank);
  ImageBytes ExtFlashImage = ImageBytes(kExtImageSize, kBlank);
};

/// Fills all three images with the blank value.
void ClearImages(MemoryImages& images);

}  // namespace tamselgp::image
