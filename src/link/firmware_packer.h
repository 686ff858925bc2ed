#pragma once

// Writing a firmware file: the inverse of LoadFirmwareFile. A firmware image of up to kFirmwareMaxPayload
// bytes goes in; the file comes out with the masked tag, a random word mask, a firmware end for which an
// upgrade sends every image byte, a random key table, the scrambled payload and the sum.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/firmware_file.h"
#include "platform/random.h"

namespace tamselgp::link {

/// The smallest firmware end whose blocks cover `imageSize` bytes (2,048 image offsets a block).
std::uint16_t FirmwareEndFor(std::size_t imageSize);

/// The file bytes for `image`; nothing for an empty image or one longer than kFirmwareMaxPayload. The
/// bytes no reader interprets, the word mask and the key table are drawn from `random`; the payload past
/// the image (up to the next multiple of 16) is 0xFF.
std::optional<std::vector<std::uint8_t>> PackFirmware(std::span<const std::uint8_t> image, platform::Random& random);

}  // namespace tamselgp::link
