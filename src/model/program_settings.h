#pragma once

#include <cstdint>

namespace tamselgp::model {

// The bits of the flag bytes below. The bits a unit reads to find its work (the area flags' bits 0-3, the
// interface flags' byte-sum bit, the area summary's configuration bits 2 and 3) are named with the device
// parameter block in link/protocol.h.

// PowerFlags.
inline constexpr std::uint8_t kPowerResetItem = 0x03;  // the reset item of the window's radio group
inline constexpr std::uint8_t kPowerAlwaysSet = 0x04;
inline constexpr std::uint8_t kPowerFiveVolts = 0x10;
inline constexpr std::uint8_t kPowerStaysOn = 0x80;
// InterfaceFlags.
inline constexpr std::uint8_t kInterfaceItem = 0x03;  // the interface item of the window's radio group
inline constexpr std::uint8_t kInterfaceAlwaysSet = 0x04;
inline constexpr std::uint8_t kInterfaceIdAuthentication = 0x20;  // security mode; clear: command protection
// AreaFlags. Bits 4-7 belong to the chip selection and the chip configuration dialog.
inline constexpr std::uint8_t kAreaChipBits = 0xF0;
inline constexpr std::uint8_t kAreaSetIdCodeAfterProgram = 0x20;
inline constexpr std::uint8_t kAreaSetProtectionAfterProgram = 0x80;
// AreaSummary.
inline constexpr std::uint8_t kSummaryExtFlash = 0x01;   // the extended flash is erased or programmed
inline constexpr std::uint8_t kSummaryDataFlash = 0x02;  // the data flash is erased or programmed
inline constexpr std::uint8_t kSummaryExtendedOptionBytes = 0x10;
// SerialFlags.
inline constexpr std::uint8_t kSerialAddNumber = 0x01;  // the units number the chips
inline constexpr std::uint8_t kSerialLimitQuantity = 0x40;

/// The programming settings read from the window before every command, sent to the units in the
/// download request and stored in projects. Flag bytes are bit sets; each bit has one owner
/// (the operator's controls, the chip apply step or the chip configuration dialog).
struct ProgramSettings {
  std::uint8_t PowerFlags{0};      // bits 1-0 reset item; bit 2 always 1; bit 4 "5V"; bit 7 power stays on
  std::uint8_t InterfaceFlags{0};  // bits 1-0 interface item; bit 2 always 1; bit 4 no CRC; bit 5 security mode
  std::uint8_t AreaFlags{0};       // bit 0 prog data; bit 1 erase ext; bit 2 erase data; bit 3 prog ext; 7-4 chip
  std::uint8_t AreaSummary{0};     // bit 0 ext flash involved; bit 1 data flash involved; bits 2-4 chip config
  bool ProgramDataFlash{false};
  bool ProgramExtFlash{false};
  std::uint8_t PowerOnSettle{0};   // in units of 10 ms
  std::uint8_t PowerOffSettle{0};  // in units of 10 ms
  std::uint8_t ClockIndex{2};
  std::uint8_t CpuClockIndex{0};
  std::uint8_t AutoDetectMode{0};   // 5 when chip detection is on, else 0
  std::uint8_t ChipInsertTicks{0};  // in units of 30 ms
  std::uint8_t ChipRemoveTicks{0};  // in units of 30 ms
  std::uint8_t SerialFlags{0};      // bit 0 add serial number; bit 6 limit the total quantity
  std::uint8_t SerialLength{4};     // bytes
  std::uint16_t SerialStep{1};
  std::uint32_t SerialNumber{0};
  std::uint32_t SerialAddress{0x3F0};
  bool OnlineSerial{false};
  std::uint32_t QuantityLimit{0};

  friend bool operator==(const ProgramSettings&, const ProgramSettings&) = default;
};

}  // namespace tamselgp::model
