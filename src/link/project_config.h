#pragma once

// The configuration block a project carries: the download configuration block of unit 0, built by the
// download builder, and read back into the station's chip, settings, sums and chip configuration.

#include <cstdint>

#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "image/image_sums.h"
#include "image/project_file.h"
#include "link/request_sources.h"
#include "model/program_settings.h"

namespace tamselgp::link {

/// Offsets 8 to 2055 of the download configuration request for unit 0, unscrambled.
image::ProjectConfigBytes ProjectConfigBlock(const RequestSources& sources);

/// Where ApplyProjectConfig puts what it takes from the block.
struct ProjectConfigTargets {
  chip::ChipDescriptor& Chip;
  chip::ChipConfigBlock& Config;  // the 1,024 bytes and both sums
  model::ProgramSettings& Settings;
  image::ImageSums& Sums;
  std::uint8_t& ProjectOptionByte;
};

/// Copies the block's chip fields, settings, checksums, serial numbering of unit 0 and chip configuration
/// block into the targets. The area windows (the block holds only bits 8 to 23 of each address) are not
/// taken.
void ApplyProjectConfig(const image::ProjectConfigBytes& block, const ProjectConfigTargets& targets);

}  // namespace tamselgp::link
