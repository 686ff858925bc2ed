#pragma once

// The object file targets: one input file loaded by the station's own load operation, as the window's
// loading commands and tamselgp-cli load it, into the areas of a chip the input picks.
//
// Input: byte 0 picks the operation (first load, load more, data-flash load, ext-flash load), byte 1 the
// chip table entry; the rest is the file. After the load no image holds a byte the routing of records
// cannot have put there: every other byte stays blank.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/station.h"
#include "chip/chip_table.h"
#include "fuzz_support.h"
#include "image/memory_images.h"
#include "station_doubles.h"
#include "support/station_test_access.h"

namespace tamselgp::fuzz {

/// The most data bytes one record carries (an Intel HEX count of 255).
inline constexpr std::uint64_t kLongestRecord = 255;

/// Every chip table entry, in table order.
inline std::vector<chip::ChipEntryPosition> AllChipEntries() {
  std::vector<chip::ChipEntryPosition> entries;
  const auto table = chip::ChipTable();
  for (std::size_t s = 0; s < table.size(); ++s) {
    for (std::size_t p = 0; p < table[s].parts.size(); ++p) entries.push_back({s, p});
  }
  return entries;
}

/// True when image[0..first) and image(last..end] are blank; `present` false: the whole image.
inline bool BlankOutside(std::span<const std::uint8_t> image, bool present, std::uint64_t first, std::uint64_t last) {
  static const std::vector<std::uint8_t> blank(image::kMainImageSize, image::kBlank);
  auto blankRun = [&](std::uint64_t from, std::uint64_t to) {  // [from, to) within the image
    to = std::min<std::uint64_t>(to, image.size());
    return from >= to || std::memcmp(image.data() + from, blank.data(), to - from) == 0;
  };
  if (!present || first > last) return blankRun(0, image.size());
  return blankRun(0, first) && blankRun(last + 1, image.size());
}

/// A station without a window whose prompter answers OK to every bad line.
class LoadingStation {
 public:
  LoadingStation() : station_(doubles_.Ports()), entries_(AllChipEntries()) {}

  void SelectChip(std::uint8_t pick) { station_.SelectChipEntry(entries_[pick % entries_.size()]); }

  void Load(std::uint8_t operation, const std::string& path) {
    image::ClearImages(app::StationTestAccess(station_).Images());
    switch (operation % 4) {
      case 0:
        return station_.LoadMainFile(path, app::LoadMode::First);
      case 1:
        return station_.LoadMainFile(path, app::LoadMode::More);
      case 2:
        return station_.LoadAreaFile(app::Area::Data, path);
      default:
        return station_.LoadAreaFile(app::Area::Ext, path);
    }
  }

  /// A record goes where its first address says, so an image holds bytes from its area's first index to a
  /// record's length past its last. A data or ext load stores nothing in the main image; its own image
  /// also takes the main area's records (at their address minus the area's start), so only the others
  /// are judged.
  void RequireImagesWithinAreas(std::uint8_t operation) {
    const image::ImageAreas areas = station_.Workspace().Areas();
    const std::uint32_t base = station_.Chip().MainImageBase;
    const image::MemoryImages& images = station_.Images();
    const int kind = operation % 4;
    const bool mainLoad = kind < 2;
    Require(BlankOutside(images.MainFlashImage, mainLoad && areas.main.present, std::uint64_t{areas.main.start} - base,
                         std::uint64_t{areas.main.end} - base + kLongestRecord - 1),
            "the main image holds bytes of the main area only");
    if (kind != 2) {
      Require(BlankOutside(images.DataFlashImage, areas.data.present, 0,
                           std::uint64_t{areas.data.end} - areas.data.start + kLongestRecord - 1),
              "the data image holds bytes of the data area only");
    }
    if (kind != 3) {
      Require(BlankOutside(images.ExtFlashImage, areas.ext.present, 0,
                           std::uint64_t{areas.ext.end} - areas.ext.start + kLongestRecord - 1),
              "the ext image holds bytes of the ext area only");
    }
  }

  /// What a load leaves besides the images: the pane and the boxes, emptied so that a long run stays small.
  void Forget() { doubles_.Forget(station_); }

 private:
  StationDoubles doubles_;
  app::Station station_;
  std::vector<chip::ChipEntryPosition> entries_;
};

/// The body of both object file targets; `suffix` makes the station choose the reader.
inline int LoadObjectFile(const std::uint8_t* data, std::size_t size, const char* suffix) {
  static LoadingStation station;
  static InputFile file(suffix);
  if (size < 2) return 0;
  station.SelectChip(data[1]);
  station.Load(data[0], file.Holding({data + 2, size - 2}).string());
  station.RequireImagesWithinAreas(data[0]);
  station.Forget();
  return 0;
}

}  // namespace tamselgp::fuzz
