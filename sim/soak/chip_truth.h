#pragma once

// The ground truth of a soak: the bytes the station means an area of a chip to hold, cut from its images
// exactly as the transfers cut them, and where a simulated chip differs from them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "chip/chip_descriptor.h"
#include "image/memory_images.h"
#include "link/image_blocks.h"
#include "sim/target_chip.h"

namespace tamselgp::soak {

/// The size of the chip's area in KiB, as the transfers count it (0: the chip has no such area).
std::size_t AreaKiB(const chip::ChipDescriptor& chip, link::TransferArea area);

sim::ChipArea ChipAreaOf(link::TransferArea area);

/// The station's bytes for the chip's area: its image block after block (blocks outside the image, which
/// are never sent, count as erased).
std::vector<std::uint8_t> StationArea(const image::MemoryImages& images, const chip::ChipDescriptor& chip,
                                      link::TransferArea area);

/// The first offset where `chip` (from its start) differs from `expected`, or nothing.
std::optional<std::size_t> FirstDifference(std::span<const std::uint8_t> chip, std::span<const std::uint8_t> expected);

/// Flash programmed over old content: each byte of `old` ANDed with the byte of `written`.
std::vector<std::uint8_t> ProgrammedOver(std::span<const std::uint8_t> old, std::span<const std::uint8_t> written);

}  // namespace tamselgp::soak
