// The warning of a project save that cannot keep every data flash byte: the data section holds the first
// DataFlashKB bytes, not KiB.
#include <algorithm>

#include "image/memory_images.h"
#include "image/project_file.h"

namespace tamselgp::image {

std::string ProjectDataLeftOutText(std::span<const std::uint8_t> dataImage, std::uint16_t dataFlashKB) {
  const std::size_t stored = std::min<std::size_t>(dataFlashKB, dataImage.size());  // bytes, not KiB
  const std::size_t area = std::min<std::size_t>(std::size_t{dataFlashKB} * 1024, dataImage.size());
  const auto leftOut =
      std::count_if(dataImage.begin() + static_cast<std::ptrdiff_t>(stored),
                    dataImage.begin() + static_cast<std::ptrdiff_t>(area), [](std::uint8_t b) { return b != kBlank; });
  if (leftOut == 0) return {};
  return "Warning: a project stores only the first " + std::to_string(stored) + " bytes of the data flash; " +
         std::to_string(leftOut) + " bytes after them are not blank and are left out.";
}

}  // namespace tamselgp::image
