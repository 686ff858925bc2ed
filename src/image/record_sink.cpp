/*
 * Routes the data bytes of an object file into the main target, data or extended image. Each
 * record is routed by its first address through LookupArea, and all of its bytes go to consecutive
 * indexes of that one image, even when the record runs past the area. Every byte counts toward the
 * sum and the start and end range, whether or not it is stored; bytes past the end of their image
 * are counted in dropped.
 */
#include "image/record_sink.h"

#include <algorithm>
#include <numeric>

namespace tamselgp::image {

RecordSink::RecordSink(const ImageAreas& areas, std::uint32_t mainBase, std::span<std::uint8_t> mainTarget,
                       std::span<std::uint8_t> dataImage, std::span<std::uint8_t> extImage)
    : areas_(areas), mainBase_(mainBase), mainTarget_(mainTarget), dataImage_(dataImage), extImage_(extImage) {}

void RecordSink::Store(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  // An empty record changes nothing, so start keeps 0xFFFFFFFF when no byte came.
  if (bytes.empty()) return;
  sum = std::accumulate(bytes.begin(), bytes.end(), sum);
  // The last address may pass 0xFFFFFFFF; it is reported as the highest address there is.
  const std::uint64_t last = std::min<std::uint64_t>(std::uint64_t{address} + bytes.size() - 1, 0xFFFFFFFF);
  start = std::min(start, address);
  end = std::max(end, static_cast<std::uint32_t>(last));

  const std::optional<AreaHit> hit = LookupArea(areas_, address, mainBase_);
  // Bytes outside every area were summed and ranged, but are neither stored nor counted as
  // dropped.
  if (!hit) return;
  switch (hit->image) {
    case ImageKind::Data:
      dataMet = true;
      Copy(dataImage_, hit->index, bytes);
      break;
    case ImageKind::Ext:
      extMet = true;
      Copy(extImage_, hit->index, bytes);
      break;
    case ImageKind::Main:
      Copy(mainTarget_, hit->index, bytes);
      break;
  }
}

void RecordSink::StoreAt(std::size_t index, std::span<const std::uint8_t> bytes) {
  // Raw bytes take no part in start, end, dataMet or extMet.
  sum = std::accumulate(bytes.begin(), bytes.end(), sum);
  Copy(mainTarget_, index, bytes);
}

void RecordSink::Copy(std::span<std::uint8_t> image, std::size_t index, std::span<const std::uint8_t> bytes) {
  // An image of 1024 bytes, index 1020 and 16 bytes give room 4: 4 are stored and 12 dropped.
  const std::size_t room = index < image.size() ? image.size() - index : 0;
  const std::size_t stored = std::min(room, bytes.size());
  // An index past the image copies nothing, and begin stands in for the start so the iterator
  // stays valid.
  std::copy_n(bytes.begin(), stored, image.begin() + static_cast<std::ptrdiff_t>(index < image.size() ? index : 0));
  dropped += bytes.size() - stored;
}

}  // namespace tamselgp::image
