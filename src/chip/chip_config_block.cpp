/*
 * Resets the 1024-byte configuration block to blank bytes and keeps its two checksums in step with
 * those bytes; code that changes Bytes must call RecomputeConfigSums afterwards.
 */
#include "chip/chip_config_block.h"

#include "image/image_file_service.h"

namespace tamselgp::chip {

void ClearChipConfig(ChipConfigBlock& block) {
  block.Bytes.fill(kConfigBlankByte);
  RecomputeConfigSums(block);
}

void RecomputeConfigSums(ChipConfigBlock& block) {
  constexpr std::uint32_t kLast = kConfigBlockSize - 1;
  block.ConfigMakerSum = image::GetQuorixCheckSumRT(block.Bytes, 0, kLast);
  block.ConfigBinarySum = static_cast<std::uint16_t>(image::GetBinaryCheckSumRT(block.Bytes, 0, kLast));
}

}  // namespace tamselgp::chip
