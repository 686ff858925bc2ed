#include "sim/target_chip.h"

#include <algorithm>

#include "image/image_crc32.h"
#include "image/image_file_service.h"

namespace tamselgp::sim {

TargetChip::TargetChip()
    : main_(kChipMainSize, kErasedByte),
      data_(kChipDataSize, kErasedByte),
      ext_(kChipExtSize, kErasedByte),
      config_(kChipConfigSize, kErasedByte) {}

std::span<const std::uint8_t> TargetChip::Area(ChipArea area) const {
  return const_cast<TargetChip*>(this)->Mutable(area);  // the same choice; the caller only reads
}

std::vector<std::uint8_t>& TargetChip::Mutable(ChipArea area) {
  switch (area) {
    case ChipArea::Main:
      return main_;
    case ChipArea::Ext:
      return ext_;
    case ChipArea::Data:
      break;
  }
  return data_;
}

std::span<const std::uint8_t> TargetChip::Cut(ChipArea area, AreaRange range) const {
  const std::span<const std::uint8_t> bytes = Area(area);
  const std::size_t start = std::min(range.start, bytes.size());
  return bytes.subspan(start, std::min(range.size, bytes.size() - start));
}

void TargetChip::Erase(bool withConfig) {
  for (ChipArea area : {ChipArea::Main, ChipArea::Ext, ChipArea::Data}) EraseArea(area);
  if (withConfig) EraseConfig();
}

void TargetChip::EraseArea(ChipArea area) {
  std::vector<std::uint8_t>& bytes = Mutable(area);
  std::fill(bytes.begin(), bytes.end(), kErasedByte);
}

void TargetChip::EraseConfig() {
  std::fill(config_.begin(), config_.end(), kErasedByte);
}

bool TargetChip::IsBlank(ChipArea area, AreaRange range) const {
  const auto bytes = Cut(area, range);
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == kErasedByte; });
}

void TargetChip::Program(ChipArea area, std::size_t offset, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t>& target = Mutable(area);
  for (std::size_t i = 0; i < bytes.size() && offset + i < target.size(); ++i) target[offset + i] &= bytes[i];
}

void TargetChip::Read(ChipArea area, std::size_t offset, std::span<std::uint8_t> out) const {
  const auto bytes = Cut(area, {offset, out.size()});
  std::fill(std::copy(bytes.begin(), bytes.end(), out.begin()), out.end(), kErasedByte);
}

void TargetChip::WriteConfig(std::span<const std::uint8_t> block) {
  std::fill(config_.begin(), config_.end(), kErasedByte);
  std::copy_n(block.begin(), std::min(block.size(), config_.size()), config_.begin());
}

std::uint32_t TargetChip::Checksum(ChipArea area, AreaRange range, bool byteSum) const {
  const auto bytes = Cut(area, range);
  if (bytes.empty()) return byteSum ? 0 : 0xFFFFFFFFu;
  const auto last = static_cast<std::uint32_t>(bytes.size() - 1);
  return byteSum ? image::GetBinaryCheckSumRT(bytes, 0, last) : image::ImageCrc32(bytes, 0, last);
}

}  // namespace tamselgp::sim
