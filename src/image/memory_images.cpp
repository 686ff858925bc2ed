/*
 * Resets the three flash images to the blank value in place, keeping their allocated sizes.
 */
#include "image/memory_images.h"

#include <algorithm>

namespace tamselgp::image {

void ClearImages(MemoryImages& images) {
  std::fill(images.MainFlashImage.begin(), images.MainFlashImage.end(), kBlank);
  std::fill(images.ExtFlashImage.begin(), images.ExtFlashImage.end(), kBlank);
  std::fill(images.DataFlashImage.begin(), images.DataFlashImage.end(), kBlank);
}

}  // namespace tamselgp::image
