/*
 * Turns the selected chip's sizes and windows into the records the image code works with: file
 * placement, checksum range, save layout and a not-blank test. Every switch lets ImageKind::Ext
 * fall through to the code after it, so any kind other than Main or Data is handled as the
 * extended flash. The main area is indexed by target address, while the data and ext areas are
 * indexed from 0 in their own images.
 */
#include "chip/chip_image_areas.h"

#include <algorithm>
#include <span>

namespace tamselgp::chip {
namespace {

const image::ImageBytes& ImageOf(const image::MemoryImages& images, image::ImageKind area) {
  switch (area) {
    case image::ImageKind::Main:
      return images.MainFlashImage;
    case image::ImageKind::Data:
      return images.DataFlashImage;
    case image::ImageKind::Ext:
      break;
  }
  return images.ExtFlashImage;
}

}  // namespace

image::ImageAreas ImageAreasOf(const ChipDescriptor& chip) {
  // An area is flagged present only when its size is nonzero, whatever its window holds.
  return {.main = {chip.MainFlashStart, chip.MainFlashEnd, chip.MainFlashKB > 0},
          .data = {chip.DataFlashStart, chip.DataFlashEnd, chip.DataFlashKB > 0},
          .ext = {chip.ExtFlashStart, chip.ExtFlashEnd, chip.ExtFlashUnits > 0}};
}

std::size_t AreaBytes(const ChipDescriptor& chip, image::ImageKind area) {
  switch (area) {
    case image::ImageKind::Main:
      // Example: 2048 KiB is 2097152 bytes; the RH850 extended flash of 128 units is 32768 bytes.
      return std::size_t{chip.MainFlashKB} * 1024;
    case image::ImageKind::Data:
      return std::size_t{chip.DataFlashKB} * 1024;
    case image::ImageKind::Ext:
      break;
  }
  return std::size_t{chip.ExtFlashUnits} * 256;
}

image::LoadTarget LoadTargetOf(const ChipDescriptor& chip, image::ImageKind area,
                               std::optional<std::uint32_t> binOffset) {
  switch (area) {
    case image::ImageKind::Main:
      return {image::ImageKind::Main, chip.MainImageBase,
              binOffset.value_or(chip.MainFlashStart) & ~std::uint32_t{0xF}};
    case image::ImageKind::Data:
      return {image::ImageKind::Data, chip.DataFlashStart, 0};
    case image::ImageKind::Ext:
      break;
  }
  return {image::ImageKind::Ext, chip.ExtFlashStart, 0};
}

image::IndexRange SumRangeOf(const ChipDescriptor& chip, image::ImageKind area) {
  // The main window's addresses serve directly as image indexes; after the apply step
  // MainFlashStart is 0, so this is 0..size-1.
  if (area == image::ImageKind::Main) return {chip.MainFlashStart, chip.MainFlashEnd};
  return image::FirstBytes(AreaBytes(chip, area));
}

image::AreaSums SumsOf(const ChipDescriptor& chip, const image::MemoryImages& images, image::ImageKind area,
                       image::VerifySumKind kind) {
  return image::SumArea(ImageOf(images, area), SumRangeOf(chip, area), kind);
}

bool AreaHoldsData(const ChipDescriptor& chip, const image::MemoryImages& images, image::ImageKind area) {
  const image::IndexRange range = SumRangeOf(chip, area);
  const std::span<const std::uint8_t> bytes =
      image::ClampedRange(std::span(ImageOf(images, area)), range.start, range.end);
  // An empty range has no bytes, so it reports no data.
  return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte != image::kBlank; });
}

image::AreaSave AreaSaveOf(const ChipDescriptor& chip, const image::MemoryImages& images, image::ImageKind area) {
  const std::size_t bytes = AreaBytes(chip, area);
  switch (area) {
    case image::ImageKind::Main: {
      const std::uint32_t base = chip.MainImageBase;
      return {images.MainFlashImage, base & ~std::uint32_t{0xF}, chip.MainFlashStart, base, bytes};
    }
    case image::ImageKind::Data:
      return {images.DataFlashImage, 0, chip.DataFlashStart, 0, bytes};
    case image::ImageKind::Ext:
      break;
  }
  return {images.ExtFlashImage, 0, chip.ExtFlashStart, 0, bytes};
}

}  // namespace tamselgp::chip
