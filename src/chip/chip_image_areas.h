#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "chip/chip_descriptor.h"
#include "image/area_save.h"
#include "image/area_sums.h"
#include "image/byte_range.h"
#include "image/image_areas.h"
#include "image/memory_images.h"
#include "image/object_load.h"

namespace tamselgp::chip {

// The selected chip's three flash areas in the images: where loads put a file, what the checksums cover,
// what a save writes. The window's loads and saves and the image tools of tamselgp-cli place and sum
// the images through these alone.

/// The areas, as the readers route records.
image::ImageAreas ImageAreasOf(const ChipDescriptor& chip);

/// The area's size in bytes: the main and data flash in KiB, the extended flash in units of 256 bytes.
std::size_t AreaBytes(const ChipDescriptor& chip, image::ImageKind area);

/// Where a file loaded into the area goes: a binary main file at `binOffset` rounded down to 16 (nothing:
/// the main area's first address, where the offset dialog starts), a binary data or ext file from the
/// area's first byte.
image::LoadTarget LoadTargetOf(const ChipDescriptor& chip, image::ImageKind area,
                               std::optional<std::uint32_t> binOffset = std::nullopt);

/// The image indexes the area's checksums cover: the main area's addresses, the data and ext areas' bytes
/// from index 0.
image::IndexRange SumRangeOf(const ChipDescriptor& chip, image::ImageKind area);

/// The area's sums over those indexes, its verify sum of the kind asked.
image::AreaSums SumsOf(const ChipDescriptor& chip, const image::MemoryImages& images, image::ImageKind area,
                       image::VerifySumKind kind);

/// True when some byte of the area's image (over the indexes its sums cover) is not blank: whether the
/// window ticks the boxes that erase and program a data or ext area after the area was redrawn.
bool AreaHoldsData(const ChipDescriptor& chip, const image::MemoryImages& images, image::ImageKind area);

/// What saving the area writes: the main area from the main image base, numbered from its first address;
/// the data and ext areas from index 0, numbered from their first address.
image::AreaSave AreaSaveOf(const ChipDescriptor& chip, const image::MemoryImages& images, image::ImageKind area);

}  // namespace tamselgp::chip
