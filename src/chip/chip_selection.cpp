/*
 * Records a chip choice in a descriptor and runs the size step for it; the apply step is left to
 * the caller. SelectPart resolves a part number to its first table position, and SelectChipEntry
 * resolves a position to its series code and part text. Both end in RecordChipSelection.
 */
#include "chip/chip_selection.h"

#include <span>
#include <vector>

#include "chip/chip_size_rules.h"
#include "text/utf8_text.h"

namespace tamselgp::chip {

void RecordChipSelection(ChipDescriptor& descriptor, std::uint8_t chipIndex, std::string_view partNumber,
                         std::uint8_t seriesCode) {
  descriptor.ChipIndex = chipIndex;
  descriptor.SelectedChipName = text::Utf8Prefix(partNumber, kChipNameMaxLength);
  // Set before SizeChip, which dispatches on it and matches it against the RH850 series rules.
  descriptor.SeriesCode = seriesCode;
  SizeChip(descriptor, descriptor.SelectedChipName);
}

bool SelectChipEntry(ChipDescriptor& descriptor, ChipEntryPosition entry) {
  const std::span<const ChipSeries> table = ChipTable();
  if (entry.seriesPos >= table.size() || entry.partPos >= table[entry.seriesPos].parts.size()) return false;
  const ChipSeries& series = table[entry.seriesPos];
  RecordChipSelection(descriptor, static_cast<std::uint8_t>(entry.partPos), series.parts[entry.partPos], series.code);
  return true;
}

bool SelectPart(ChipDescriptor& descriptor, std::string_view partNumber) {
  const std::vector<ChipEntryPosition> entries = FindChipEntries(partNumber);
  return !entries.empty() && SelectChipEntry(descriptor, entries.front());
}

}  // namespace tamselgp::chip
