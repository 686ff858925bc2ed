#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "chip/chip_descriptor.h"
#include "image/memory_images.h"

namespace tamselgp::link {

/// The flash area an image transfer moves.
enum class TransferArea { Main, Data, Ext };

/// Index of the first byte of block `block` (1 KiB units) in the area's image: block × 1024, for the main
/// image from MainImageBase with its low four bits cleared. Empty when the 4,096 bytes from there do not
/// lie inside the image: such a block is never sent, programmed or read.
std::optional<std::size_t> BlockStart(const image::MemoryImages& images, const chip::ChipDescriptor& chip,
                                      TransferArea area, std::uint16_t block);

/// The 4,096 bytes of a block, or an empty span when they do not lie inside the image.
std::span<const std::uint8_t> ImageBlock(const image::MemoryImages& images, const chip::ChipDescriptor& chip,
                                         TransferArea area, std::uint16_t block);
std::span<std::uint8_t> ImageBlock(image::MemoryImages& images, const chip::ChipDescriptor& chip, TransferArea area,
                                   std::uint16_t block);

}  // namespace tamselgp::link
