#pragma once

#include <cstdint>

namespace tamselgp::image {

/// The checksums of the three image areas, computed each time an image changes; all start at 0.
/// VerifySum is the 32-bit checksum (CRC-32 or the 32-bit sum, as the CRC box says), BinarySum the
/// low 16 bits of the 32-bit sum, MakerSum the 16-bit maker checksum.
struct ImageSums {
  std::uint32_t MainVerifySum{0};
  std::uint16_t MainBinarySum{0};
  std::uint16_t MainMakerSum{0};
  std::uint32_t DataVerifySum{0};
  std::uint16_t DataBinarySum{0};
  std::uint16_t DataMakerSum{0};
  std::uint32_t ExtVerifySum{0};
  std::uint16_t ExtBinarySum{0};
  std::uint16_t ExtMakerSum{0};
};

}  // namespace tamselgp::image
