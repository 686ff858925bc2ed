#include "app/untouched_settings.h"

#include "link/protocol.h"

namespace tamselgp::app {
namespace {

constexpr std::uint8_t Flag(bool on, std::uint8_t bit) {
  return on ? bit : std::uint8_t{0};
}

// The controls' start values, in the settings' units. The window's control table holds the same values
// in its own units (milliseconds, list items); a test keeps the two together.
constexpr std::uint8_t kResetItem = 2;  // the reset signal: "输出复位后关闭"
constexpr std::uint8_t kUart2WireItem = 0;
constexpr std::uint8_t kUart1WireItem = 1;
constexpr std::uint8_t kPowerSettleTicks = 100 / 10;  // 100 ms on and off, in units of 10 ms
constexpr std::uint8_t kClockItem = 2;                // "  8  MHz"
constexpr std::uint8_t kCpuClockItem = 0;             // "80MHz"
constexpr std::uint8_t kChipSettleTicks = 510 / 30;   // 510 ms to insert and to remove, in units of 30 ms
constexpr std::uint16_t kSerialStep = 0x01;
constexpr std::uint32_t kSerialNumber = 0x00000000;
constexpr std::uint32_t kSerialAddress = 0x000003F0;

constexpr std::uint8_t kExtFlashWork = link::kAreaEraseExt | link::kAreaProgramExt;
constexpr std::uint8_t kDataFlashWork = link::kAreaProgramData | link::kAreaEraseData;

}  // namespace

model::ProgramSettings UntouchedSettings(const model::ProgramSettings& chipSettings, const chip::ChipDescriptor& chip,
                                         const AreaBoxes& boxes, image::VerifySumKind verifySum) {
  model::ProgramSettings s = chipSettings;
  // A chip that runs at 3 V only sets the voltage to 3 V; every other leaves the start value, 5 V. The power
  // goes off after programming.
  s.PowerFlags =
      static_cast<std::uint8_t>(kResetItem | model::kPowerAlwaysSet | Flag(!chip.Fixed3V, model::kPowerFiveVolts));
  // An RA chip talks over two wires, every other over one.
  const std::uint8_t interfaceItem = chip::IsRAChip(chip.SeriesCode) ? kUart2WireItem : kUart1WireItem;
  s.InterfaceFlags = static_cast<std::uint8_t>(
      (chipSettings.InterfaceFlags & model::kInterfaceIdAuthentication) | interfaceItem | model::kInterfaceAlwaysSet |
      Flag(verifySum != image::VerifySumKind::Crc32, link::kInterfaceByteSums));
  s.AreaFlags = static_cast<std::uint8_t>(
      (chipSettings.AreaFlags & model::kAreaChipBits) | Flag(boxes.programData, link::kAreaProgramData) |
      Flag(boxes.eraseExt, link::kAreaEraseExt) | Flag(boxes.eraseData, link::kAreaEraseData) |
      Flag(boxes.programExt, link::kAreaProgramExt));
  s.AreaSummary =
      static_cast<std::uint8_t>((chipSettings.AreaSummary & ~(model::kSummaryExtFlash | model::kSummaryDataFlash)) |
                                Flag((s.AreaFlags & kExtFlashWork) != 0, model::kSummaryExtFlash) |
                                Flag((s.AreaFlags & kDataFlashWork) != 0, model::kSummaryDataFlash));
  s.ProgramDataFlash = boxes.programData;
  s.ProgramExtFlash = boxes.programExt;
  s.PowerOnSettle = kPowerSettleTicks;
  s.PowerOffSettle = kPowerSettleTicks;
  s.ClockIndex = kClockItem;
  s.CpuClockIndex = kCpuClockItem;
  s.AutoDetectMode = 0;  // chip detection off
  s.ChipInsertTicks = kChipSettleTicks;
  s.ChipRemoveTicks = kChipSettleTicks;
  s.SerialFlags = 0;  // no serial numbers, no quantity limit
  s.SerialLength = 4;
  s.OnlineSerial = false;
  s.QuantityLimit = 0;
  s.SerialStep = kSerialStep;
  s.SerialNumber = kSerialNumber;
  s.SerialAddress = kSerialAddress;
  return s;
}

}  // namespace tamselgp::app
