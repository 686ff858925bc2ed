#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tamselgp::chip {

/// One series of the chip table: its display name, its series code (bit 7 set = RA group) and its
/// part numbers in the order the operator sees them. A part's position in the list is its chip index,
/// so the lists keep their repeated and shorter entries exactly as they are.
struct ChipSeries {
  std::string_view name;
  std::uint8_t code{0};
  std::span<const std::string_view> parts;
};

inline constexpr std::size_t kChipSeriesCount = 16;

/// The sixteen series, in the order of the series list on screen.
std::span<const ChipSeries> ChipTable();

/// Number of part entries over all series.
std::size_t ChipTablePartCount();

/// Position of one part entry: series position and part position within the series.
struct ChipEntryPosition {
  std::size_t seriesPos{0};
  std::size_t partPos{0};
  friend bool operator==(const ChipEntryPosition&, const ChipEntryPosition&) = default;
};

/// Every entry whose part number equals `partNumber` exactly, in table order (repeated entries and the
/// parts listed under more than one series give several).
std::vector<ChipEntryPosition> FindChipEntries(std::string_view partNumber);

}  // namespace tamselgp::chip
