#include "link/image_blocks.h"

#include "link/protocol.h"

namespace tamselgp::link {

namespace {

constexpr std::uint32_t kLowFourBits = 0xF;

/// The image of an area, const or not as `images` is.
template <typename Images>
auto& AreaImage(Images& images, TransferArea area) {
  switch (area) {
    case TransferArea::Data:
      return images.DataFlashImage;
    case TransferArea::Ext:
      return images.ExtFlashImage;
    case TransferArea::Main:
      break;
  }
  return images.MainFlashImage;
}

}  // namespace

std::optional<std::size_t> BlockStart(const image::MemoryImages& images, const chip::ChipDescriptor& chip,
                                      TransferArea area, std::uint16_t block) {
  const std::size_t base = area == TransferArea::Main ? (chip.MainImageBase & ~kLowFourBits) : 0;
  const std::size_t start = base + std::size_t{block} * kBlockUnit;
  const std::size_t size = AreaImage(images, area).size();
  if (start > size || size - start < kDataBlockLength) return std::nullopt;
  return start;
}

std::span<const std::uint8_t> ImageBlock(const image::MemoryImages& images, const chip::ChipDescriptor& chip,
                                         TransferArea area, std::uint16_t block) {
  const auto start = BlockStart(images, chip, area, block);
  if (!start) return {};
  return std::span<const std::uint8_t>(AreaImage(images, area)).subspan(*start, kDataBlockLength);
}

std::span<std::uint8_t> ImageBlock(image::MemoryImages& images, const chip::ChipDescriptor& chip, TransferArea area,
                                   std::uint16_t block) {
  const auto start = BlockStart(images, chip, area, block);
  if (!start) return {};
  return std::span<std::uint8_t>(AreaImage(images, area)).subspan(*start, kDataBlockLength);
}

}  // namespace tamselgp::link
