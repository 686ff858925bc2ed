#pragma once

#include <string_view>

#include "chip/chip_descriptor.h"

namespace tamselgp::chip {

// The size steps: flash sizes and address windows derived from the series code already in the
// descriptor and the characters of the part number (positions counted from 1). A part number too
// short to have a character is treated as having "any other character" there. A part number that no
// rule covers leaves the affected fields as they were.

/// RH850 series (codes 0x00 D1X, 0x02 F1L, 0x04 F1Kx, 0x08 F1KHx).
void SizeRH850Chip(ChipDescriptor& descriptor, std::string_view partNumber);

/// RA groups (by the prefixes "R7FA2", "R7FA4", "R7FA6").
void SizeRAChip(ChipDescriptor& descriptor, std::string_view partNumber);

/// The size step of the descriptor's family (by its series code): SizeRAChip or SizeRH850Chip.
void SizeChip(ChipDescriptor& descriptor, std::string_view partNumber);

}  // namespace tamselgp::chip
