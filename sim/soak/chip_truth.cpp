#include "soak/chip_truth.h"

#include <algorithm>

#include "link/protocol.h"

namespace tamselgp::soak {

std::size_t AreaKiB(const chip::ChipDescriptor& chip, link::TransferArea area) {
  switch (area) {
    case link::TransferArea::Data:
      return chip.DataFlashParam / 4;
    case link::TransferArea::Ext:
      return chip.ExtFlashParam / 4;
    case link::TransferArea::Main:
      break;
  }
  return chip.MainFlashParam;
}

sim::ChipArea ChipAreaOf(link::TransferArea area) {
  switch (area) {
    case link::TransferArea::Data:
      return sim::ChipArea::Data;
    case link::TransferArea::Ext:
      return sim::ChipArea::Ext;
    case link::TransferArea::Main:
      break;
  }
  return sim::ChipArea::Main;
}

std::vector<std::uint8_t> StationArea(const image::MemoryImages& images, const chip::ChipDescriptor& chip,
                                      link::TransferArea area) {
  std::vector<std::uint8_t> bytes;
  const std::size_t kib = AreaKiB(chip, area);
  bytes.reserve(kib * link::kBlockUnit);
  for (std::size_t block = 0; block < kib; block += link::kBlocksPerRequest) {
    const auto data = link::ImageBlock(images, chip, area, static_cast<std::uint16_t>(block));
    if (data.empty()) {
      bytes.insert(bytes.end(), link::kDataBlockLength, sim::kErasedByte);
    } else {
      bytes.insert(bytes.end(), data.begin(), data.end());
    }
  }
  bytes.resize(kib * link::kBlockUnit);
  return bytes;
}

std::optional<std::size_t> FirstDifference(std::span<const std::uint8_t> chip, std::span<const std::uint8_t> expected) {
  if (chip.size() < expected.size()) return chip.size();
  const auto at = std::mismatch(expected.begin(), expected.end(), chip.begin());
  if (at.first == expected.end()) return std::nullopt;
  return static_cast<std::size_t>(at.first - expected.begin());
}

std::vector<std::uint8_t> ProgrammedOver(std::span<const std::uint8_t> old, std::span<const std::uint8_t> written) {
  std::vector<std::uint8_t> result(written.begin(), written.end());
  for (std::size_t i = 0; i < result.size() && i < old.size(); ++i) result[i] &= old[i];
  return result;
}

}  // namespace tamselgp::soak
