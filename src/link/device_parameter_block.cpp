#include "link/device_parameter_block.h"

#include <algorithm>

#include "link/protocol.h"
#include "link/request_layout.h"

namespace tamselgp::link {

namespace {

/// Bits 8 to 23 of an address: the units take areas on 256-byte boundaries.
std::uint16_t AddressField(std::uint32_t address) {
  return static_cast<std::uint16_t>(address / kAreaAddressUnit);
}

void PutChipAndSettings(std::span<std::uint8_t> block, const RequestSources& sources) {
  const auto& chip = sources.Chip;
  const auto& settings = sources.Settings;
  block[1] = chip.FamilyCode;
  block[2] = chip.SeriesCode;
  block[3] = chip.ChipIndex;
  block[4] = sources.DownloadTag;
  block[5] = settings.AutoDetectMode;
  PutRandomBytes(block.subspan(6, 2), sources.Random);
  block[8] = settings.PowerOnSettle;
  block[9] = settings.PowerOffSettle;
  block[10] = settings.PowerFlags;
  block[kParamInterfaceFlags] = settings.InterfaceFlags;
  block[kParamAreaFlags] = settings.AreaFlags;
  block[kParamAreaSummary] = settings.AreaSummary;
  block[14] = chip.GroupCode;
  block[15] = chip.SpareByte;
  PutU16(block, 16, chip.MainFlashParam);
  PutU16(block, kParamMainStart, AddressField(chip.MainFlashStart));
  PutU16(block, kParamMainEnd, AddressField(chip.MainFlashEnd));
  PutU16(block, kParamDataUnits, chip.DataFlashParam);
  PutU16(block, kParamExtUnits, chip.ExtFlashParam);
  PutU16(block, 28, chip.ChipWordA);
  PutU16(block, 30, chip.ChipWordB);
}

void PutSums(std::span<std::uint8_t> block, const RequestSources& sources) {
  const auto& sums = sources.Sums;
  PutU16(block, 32, sums.MainMakerSum);
  PutU16(block, 34, sums.MainBinarySum);
  PutU16(block, 36, sums.DataMakerSum);
  PutU16(block, 38, sums.DataBinarySum);
  PutU16(block, 40, sums.ExtMakerSum);
  PutU16(block, 42, sums.ExtBinarySum);
  PutU16(block, 44, sources.Config.ConfigMakerSum);
  PutU16(block, 46, sources.Config.ConfigBinarySum);
  PutU32(block, kParamMainVerifySum, sums.MainVerifySum);
  PutU32(block, kParamExtVerifySum, sums.ExtVerifySum);
  PutU32(block, kParamDataVerifySum, sums.DataVerifySum);
}

void PutAreasAndPresets(std::span<std::uint8_t> block, const RequestSources& sources) {
  const auto& chip = sources.Chip;
  const auto& settings = sources.Settings;
  PutU16(block, 48, AddressField(chip.ExtFlashStart));
  PutU16(block, 50, AddressField(chip.ExtFlashEnd));
  PutU16(block, 52, AddressField(chip.DataFlashStart));
  PutU16(block, 54, AddressField(chip.DataFlashEnd));
  block[56] = chip.ProtectionByte;
  PutU16(block, 60, chip.PresetWord);
  block[62] = chip.PresetByteA;
  block[63] = chip.PresetByteB;
  block[76] = settings.ClockIndex;
  block[77] = settings.CpuClockIndex;
  block[78] = settings.ChipInsertTicks;
  block[79] = settings.ChipRemoveTicks;
}

}  // namespace

bool FillDeviceParameterBlock(std::span<std::uint8_t> destination, const RequestSources& sources) {
  if (destination.size() < kDeviceParameterBlockSize) return false;
  const auto block = destination.first(kDeviceParameterBlockSize);
  std::fill(block.begin(), block.end(), std::uint8_t{0});  // the reserved bytes are zero
  PutChipAndSettings(block, sources);
  PutSums(block, sources);
  PutAreasAndPresets(block, sources);
  return true;
}

}  // namespace tamselgp::link
