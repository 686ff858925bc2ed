#pragma once

#include <cstdint>
#include <optional>

namespace tamselgp::image {

/// One flash area of the selected chip: inclusive address bounds, and whether the chip has it at all
/// (an area whose size is 0 takes no address, whatever its bounds hold).
struct FlashArea {
  std::uint32_t start{0};
  std::uint32_t end{0};
  bool present{false};

  bool Holds(std::uint32_t address) const { return present && start <= address && address <= end; }
};

/// The three areas of the selected chip, as the readers route records into the images.
struct ImageAreas {
  FlashArea main;
  FlashArea data;
  FlashArea ext;
};

enum class ImageKind { Main, Data, Ext };

/// Where an address lands: which image, and the index from the area's first address (main: from the
/// caller's base). The index may lie past the image; the writer checks it.
struct AreaHit {
  ImageKind image;
  std::uint32_t index;
};

/// The area lookup: the data area first, then the extended area, then the main area; the first that
/// holds the address decides. Nothing for an address in no area.
std::optional<AreaHit> LookupArea(const ImageAreas& areas, std::uint32_t address, std::uint32_t mainBase);

}  // namespace tamselgp::image
