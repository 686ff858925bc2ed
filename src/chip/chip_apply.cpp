/*
 * Fills in the programming defaults that follow a chip choice, on both the descriptor and the
 * program settings, and formats the chip information texts. The RH850 and RA entry points share
 * one routine and differ only in the FamilyDefaults record they pass. The public ApplyChip picks
 * the family from bit 7 of the series code. It must run after the size step, because the main
 * flash window and the parameter copies are computed from the sizes that step left.
 */
#include "chip/chip_apply.h"

#include <cstdint>

namespace tamselgp::chip {

namespace {

// Holds the only inputs that differ between the two families; the RH850 words equal the
// descriptor's start values.
struct FamilyDefaults {
  std::uint8_t areaSummary{0};
  std::uint16_t chipWordA{0};
  std::uint16_t chipWordB{0};
};

constexpr FamilyDefaults kRH850Defaults{model::kSummaryExtFlash | model::kSummaryDataFlash, 1024, 4};
constexpr FamilyDefaults kRADefaults{model::kSummaryExtFlash, 2048, 1024};

void ApplyChip(ChipDescriptor& d, model::ProgramSettings& settings, const FamilyDefaults& family) {
  // 1. Programming defaults.
  d.PresetByteA = 10;
  d.PresetByteB = 10;
  d.PresetWord = 500;
  d.MainImageBase = 0;
  settings.ClockIndex = 2;
  d.ProtectionByte = 0xFF;
  settings.InterfaceFlags = 0;
  settings.AreaFlags = model::kAreaSetProtectionAfterProgram;
  settings.AreaSummary = family.areaSummary;
  d.GroupCode = 0;
  d.SpareByte = 0;
  d.OptionWordCount = 8;
  d.IdCodeLength = 16;
  // 2. Chip-family words.
  d.ChipWordA = family.chipWordA;
  d.ChipWordB = family.chipWordB;
  // 3. Main flash window (a chip without main flash size wraps to 0xFFFFFFFF, as the start-up value).
  d.MainFlashStart = 0;
  // Example: 2048 KiB gives 2048 * 1024 - 1 = 0x001FFFFF. The 32-bit multiply cannot overflow for
  // any 16-bit size.
  d.MainFlashEnd = static_cast<std::uint32_t>(d.MainFlashKB) * 1024U - 1U;
  d.BinLoadOffset = d.MainFlashStart;
  // 4. Copies for the device parameter block.
  d.MainFlashParam = d.MainFlashKB;
  // Example: 64 KiB of data flash gives 256 units of 256 bytes.
  d.DataFlashParam = static_cast<std::uint16_t>(d.DataFlashKB * 4U);
  d.ExtFlashParam = d.ExtFlashUnits;
}

}  // namespace

void ApplyRH850Chip(ChipDescriptor& descriptor, model::ProgramSettings& settings) {
  ApplyChip(descriptor, settings, kRH850Defaults);
}

void ApplyRAChip(ChipDescriptor& descriptor, model::ProgramSettings& settings) {
  ApplyChip(descriptor, settings, kRADefaults);
}

std::string ChipInfoLabelText(const ChipDescriptor& descriptor) {
  const std::string main = "Flash=" + std::to_string(descriptor.MainFlashKB) + "KB, ";
  if (descriptor.DataFlashKB != 0) {
    return main + "Data Falsh=" + std::to_string(descriptor.DataFlashKB) + "KB.";
  }
  return main + "No Data Flash.";
}

std::string ChipInfoPaneText(const ChipDescriptor& descriptor) {
  const std::string main = "Flash Size =" + std::to_string(descriptor.MainFlashKB) + "KB, ";
  if (descriptor.DataFlashKB != 0) {
    return main + "Data Falsh Size =" + std::to_string(descriptor.DataFlashKB) + "KB.";
  }
  return main + "No Data Flash.";
}

void ApplyChip(ChipDescriptor& descriptor, model::ProgramSettings& settings) {
  if (IsRAChip(descriptor.SeriesCode)) {
    ApplyRAChip(descriptor, settings);
  } else {
    ApplyRH850Chip(descriptor, settings);
  }
}

}  // namespace tamselgp::chip
