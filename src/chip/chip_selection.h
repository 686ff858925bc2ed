#pragma once

#include <cstdint>
#include <string_view>

#include "chip/chip_descriptor.h"
#include "chip/chip_table.h"

namespace tamselgp::chip {

/// What confirming a chip choice records: the part's position in its series list as ChipIndex, the part
/// number as SelectedChipName (at most kChipNameMaxLength characters), the series code; then the size
/// step of the family. The apply step is the caller's.
void RecordChipSelection(ChipDescriptor& descriptor, std::uint8_t chipIndex, std::string_view partNumber,
                         std::uint8_t seriesCode);

/// RecordChipSelection of one chip table entry, as the chip selection dialog records it when that entry
/// is chosen; false, and the descriptor untouched, when the table has no such entry.
bool SelectChipEntry(ChipDescriptor& descriptor, ChipEntryPosition entry);

/// SelectChipEntry of the first chip table entry of that part number, as a choice by part number (a tool's
/// --chip, the station's SelectChip) takes it; false, and the descriptor untouched, when the table has no
/// such part.
bool SelectPart(ChipDescriptor& descriptor, std::string_view partNumber);

}  // namespace tamselgp::chip
