#include "image/image_areas.h"

namespace tamselgp::image {

// A main hit is indexed from the caller's base rather than the area's start, so with base 0 an
// area starting at 0x1000 maps 0x1000 to index 0x1000.
std::optional<AreaHit> LookupArea(const ImageAreas& areas, std::uint32_t address, std::uint32_t mainBase) {
  if (areas.data.Holds(address)) return AreaHit{ImageKind::Data, address - areas.data.start};
  if (areas.ext.Holds(address)) return AreaHit{ImageKind::Ext, address - areas.ext.start};
  if (areas.main.Holds(address)) return AreaHit{ImageKind::Main, address - mainBase};
  return std::nullopt;
}

}  // namespace tamselgp::image
