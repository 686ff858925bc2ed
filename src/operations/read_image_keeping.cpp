// A read that does not pass leaves the image it was reading into as it was before.

#include <algorithm>

#include "operations/engine_core.h"

namespace tamselgp::operations {
namespace {

image::ImageBytes& AreaImage(image::MemoryImages& images, link::TransferArea area) {
  switch (area) {
    case link::TransferArea::Data:
      return images.DataFlashImage;
    case link::TransferArea::Ext:
      return images.ExtFlashImage;
    case link::TransferArea::Main:
      break;
  }
  return images.MainFlashImage;
}

}  // namespace

bool EngineCore::SendingImages() const {
  for (int channel = 0; channel < link::kChannelCount; ++channel) {
    const ChannelRecord& ch = Channel(channel);
    const OperationKind kind = ch.Kind;
    const bool sends = kind == OperationKind::Download || kind == OperationKind::Auto || kind == OperationKind::Program;
    if (sends && ch.Busy && !ch.OutcomeTold) return true;
  }
  return false;
}

void EngineCore::KeepImageForRead(int channel, link::TransferArea area) {
  const image::ImageBytes& image = AreaImage(images_, area);
  keptImage_.channel = channel;
  keptImage_.area = area;
  keptImage_.bytes.assign(image.begin(), image.end());
}

void EngineCore::TellAreaRead(link::TransferArea area) {
  Tell([area](EngineObserver& observer) { observer.AreaRead(area); });
}

void EngineCore::SettleRead(int channel, OperationResult result) {
  if (keptImage_.channel != channel) return;
  if (result != OperationResult::Passed) {
    image::ImageBytes& image = AreaImage(images_, keptImage_.area);
    std::copy(keptImage_.bytes.begin(), keptImage_.bytes.end(), image.begin());
  }
  keptImage_.channel = -1;
  // Let the copy go: the engine holds no more than one image between reads.
  std::vector<std::uint8_t>().swap(keptImage_.bytes);
}

}  // namespace tamselgp::operations
