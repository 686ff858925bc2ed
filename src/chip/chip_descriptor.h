#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamselgp::chip {

inline constexpr std::size_t kChipNameMaxLength = 16;
inline constexpr std::uint8_t kRASeriesBit = 0x80;

/// The selected chip: what the programming commands, the images and the configuration dialog need to
/// know about it. The size step fills the sizes and windows from the part number, the apply step the
/// programming defaults. Sizes in KiB unless said otherwise; addresses are target addresses,
/// windows are inclusive (first and last byte). The member initialisers are the start-up values.
struct ChipDescriptor {
  std::string SelectedChipName;              // part number as listed, at most kChipNameMaxLength characters
  std::uint8_t FamilyCode{80};               // header byte of the programming commands
  std::uint8_t SeriesCode{0};                // bit 7 set = RA group
  std::uint8_t ChipIndex{0};                 // position of the part in its series list, 0-based
  std::uint16_t MainFlashKB{0};              // KiB
  std::uint16_t DataFlashKB{0};              // KiB; 0 = no data flash
  std::uint16_t ChipWordA{1024};             // 1024 for RH850, 2048 for RA
  std::uint16_t ChipWordB{4};                // 4 for RH850, 1024 for RA
  std::uint32_t DataFlashStart{0};           // first address of the data flash
  std::uint32_t DataFlashEnd{0};             // last address of the data flash
  std::uint32_t MainFlashStart{0xFFFFFFFF};  // first address of the main flash
  std::uint32_t MainFlashEnd{0xFFFFFFFF};    // last address of the main flash
  std::uint32_t ExtFlashStart{0};            // first address of the extended flash
  std::uint32_t ExtFlashEnd{0};              // last address: ExtFlashStart + ExtFlashUnits * 256 - 1
  std::uint16_t ExtFlashUnits{0};            // extended flash size in units of 256 bytes
  std::uint16_t MainFlashParam{0};           // copy of MainFlashKB for the device parameter block
  std::uint16_t DataFlashParam{0};           // DataFlashKB * 4 (units of 256 bytes)
  std::uint16_t ExtFlashParam{0};            // copy of ExtFlashUnits
  std::uint8_t PresetByteA{0};               // fixed value for the programmers (10 after the apply step)
  std::uint8_t PresetByteB{0};               // fixed value for the programmers (10 after the apply step)
  std::uint16_t PresetWord{0};               // fixed value for the programmers (500 after the apply step)
  std::uint8_t GroupCode{0};                 // RA group code; 0 after the apply step
  std::uint8_t SpareByte{0};                 // always 0
  std::uint8_t ProtectionByte{0};            // command protection, 0xFF = nothing disabled
  std::uint8_t OptionWordCount{0};           // number of 32-bit option words (8 after the apply step)
  std::uint8_t IdCodeLength{0};              // ID code length in bytes (16 after the apply step)
  std::uint32_t MainImageBase{0};            // target address of the first byte of the main flash image
  std::uint32_t BinLoadOffset{0};            // where a raw binary file lands in the main flash image
  std::uint8_t Fixed3V{0};                   // 1 when the chip runs at 3 V only
};

/// Puts the start-up values (those before any chip is chosen) into the descriptor.
void SetChipStartValues(ChipDescriptor& descriptor);

/// True for an RA group (bit 7 of the series code set), false for an RH850 series.
constexpr bool IsRAChip(std::uint8_t seriesCode) {
  return (seriesCode & kRASeriesBit) != 0;
}

}  // namespace tamselgp::chip
