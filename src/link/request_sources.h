#pragma once

#include <cstdint>
#include <string_view>

#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "image/image_sums.h"
#include "image/memory_images.h"
#include "model/program_settings.h"
#include "platform/random.h"

namespace tamselgp::link {

/// Everything a request is built from: the selected chip and its configuration block, the operator's
/// settings, the three images with their sums, and the generator of the random bytes every request
/// carries. The builders read it and write only into the buffers they are given.
struct RequestSources {
  const chip::ChipDescriptor& Chip;
  const chip::ChipConfigBlock& Config;
  const model::ProgramSettings& Settings;
  const image::MemoryImages& Images;
  const image::ImageSums& Sums;
  platform::Random& Random;
  // Read by the download configuration only.
  std::uint8_t DownloadTag{0};        // the byte drawn by the last Download command
  std::uint8_t ProjectOptionByte{0};  // 0 unless a project set it
  std::uint8_t FoundCount{0};         // units found: the serial number stride is SerialStep times this
  std::string_view ObjectFileName;    // without folder
  std::uint32_t MainFileSum{0};       // byte sum of the last main object file
  /// The images hold an object the operator loaded (or a read): their sums are what a chip holding them
  /// answers. Read by the checksum read, which then holds the chip's sums against them.
  bool ObjectLoaded{false};
};

}  // namespace tamselgp::link
