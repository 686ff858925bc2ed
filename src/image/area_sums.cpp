#include "image/area_sums.h"

#include "image/image_crc32.h"
#include "image/image_file_service.h"

namespace tamselgp::image {

AreaSums SumArea(std::span<const std::uint8_t> image, IndexRange range, VerifySumKind kind) {
  const std::uint32_t binary32 = GetBinaryCheckSumRT(image, range.start, range.end);
  return {kind == VerifySumKind::Crc32 ? ImageCrc32(image, range.start, range.end) : binary32,
          static_cast<std::uint16_t>(binary32), GetQuorixCheckSumRT(image, range.start, range.end)};
}

}  // namespace tamselgp::image
