#pragma once

#include <string>

#include "chip/chip_descriptor.h"
#include "model/program_settings.h"

namespace tamselgp::chip {

// The apply step run when the chosen chip changes: programming defaults, the chip-family words, the
// main flash window and the parameter copies for the device parameter block, plus the settings bytes
// the chip selection owns (ClockIndex, InterfaceFlags, AreaFlags, AreaSummary). The interface
// selection and the chip information texts are shown by the main window (see the two text helpers).

void ApplyRH850Chip(ChipDescriptor& descriptor, model::ProgramSettings& settings);
void ApplyRAChip(ChipDescriptor& descriptor, model::ProgramSettings& settings);

/// The apply step of the descriptor's family (by its series code): ApplyRAChip or ApplyRH850Chip.
void ApplyChip(ChipDescriptor& descriptor, model::ProgramSettings& settings);

/// Text of the main window's chip information label: "Flash=%dKB, Data Falsh=%dKB." or
/// "Flash=%dKB, No Data Flash." when the chip has no data flash.
std::string ChipInfoLabelText(const ChipDescriptor& descriptor);

/// Line for the information pane: "Flash Size =%dKB, Data Falsh Size =%dKB." or
/// "Flash Size =%dKB, No Data Flash.".
std::string ChipInfoPaneText(const ChipDescriptor& descriptor);

}  // namespace tamselgp::chip
