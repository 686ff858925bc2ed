// The content check of a project: the chip it names, sized and applied as a chip selection leaves it,
// against the areas, windows and sums the project stores.
#include "link/project_check.h"

#include <array>
#include <span>
#include <string_view>

#include "chip/chip_apply.h"
#include "chip/chip_size_rules.h"
#include "chip/chip_table.h"
#include "image/image_crc32.h"
#include "image/image_file_service.h"
#include "link/project_config.h"
#include "text/hex_text.h"

namespace tamselgp::link {
namespace {

std::string Hex(std::uint32_t value, int digits) {
  return "0x" + text::HexText(value, digits);
}

std::string Decimal(std::uint64_t value) {
  return std::to_string(value);
}

/// The chip of the table entry the header names (series code, chip index and part number must agree),
/// with the sizes, windows and parameters a chip selection gives it.
std::optional<chip::ChipDescriptor> TableChip(const image::ProjectHeader& header) {
  for (const chip::ChipSeries& series : chip::ChipTable()) {
    if (series.code != header.SeriesCode) continue;
    if (header.ChipIndex >= series.parts.size() || series.parts[header.ChipIndex] != header.ChipName) break;
    chip::ChipDescriptor chip;
    chip.SelectedChipName = header.ChipName;
    chip.SeriesCode = header.SeriesCode;
    chip.ChipIndex = header.ChipIndex;
    chip::SizeChip(chip, header.ChipName);
    model::ProgramSettings settings;
    chip::ApplyChip(chip, settings);
    return chip;
  }
  return std::nullopt;
}

/// What the open flow's apply step takes from the configuration block.
struct BlockValues {
  chip::ChipDescriptor chip;
  chip::ChipConfigBlock config;
  model::ProgramSettings settings;
  image::ImageSums sums;
  std::uint8_t optionByte{0};
};

BlockValues DecodeBlock(const image::ProjectConfigBytes& block) {
  BlockValues values;
  ApplyProjectConfig(block, {values.chip, values.config, values.settings, values.sums, values.optionByte});
  return values;
}

std::optional<ProjectFault> CheckChip(const image::ProjectHeader& header,
                                      const std::optional<chip::ChipDescriptor>& chip, const BlockValues& block) {
  if (!chip) {
    return ProjectFault{image::kProjectChipUnknown, "the chip \"" + header.ChipName + "\" with series code " +
                                                        Hex(header.SeriesCode, 2) + " and chip index " +
                                                        Decimal(header.ChipIndex) + " is not in the chip table"};
  }
  if (block.chip.SeriesCode != header.SeriesCode || block.chip.ChipIndex != header.ChipIndex) {
    return ProjectFault{image::kProjectChipUnknown,
                        "the configuration block names series code " + Hex(block.chip.SeriesCode, 2) +
                            " and chip index " + Decimal(block.chip.ChipIndex) + ", the header " +
                            Hex(header.SeriesCode, 2) + " and " + Decimal(header.ChipIndex)};
  }
  return std::nullopt;
}

ProjectFault Outside(std::string detail) {
  return {image::kProjectAreaOutside, std::move(detail)};
}

/// One area as the project stores it and as the chip has it.
struct AreaShape {
  std::string_view name;
  std::uint64_t storedBytes;
  std::uint64_t chipBytes;
  std::uint32_t storedStart;
  std::uint32_t chipStart;
};

std::optional<ProjectFault> CheckShape(const AreaShape& area) {
  if (area.storedBytes != area.chipBytes) {
    return Outside("the " + std::string(area.name) + " area of " + Decimal(area.storedBytes) +
                   " bytes is not the chip's " + Decimal(area.chipBytes) + " bytes");
  }
  // An area the chip does not have has no window to be outside of.
  if (area.chipBytes > 0 && area.storedStart != area.chipStart) {
    return Outside("the " + std::string(area.name) + " window starts at " + Hex(area.storedStart, 8) +
                   ", the chip's at " + Hex(area.chipStart, 8));
  }
  return std::nullopt;
}

std::optional<ProjectFault> CheckAreas(const image::ProjectContent& content, const chip::ChipDescriptor& chip) {
  const image::ProjectHeader& h = content.Header;
  const std::uint64_t mainBytes = std::uint64_t{chip.MainFlashKB} * 1024;
  const std::uint64_t dataBytes = std::uint64_t{chip.DataFlashKB} * 1024;
  const std::array<AreaShape, 3> shapes{{
      {"main", h.MainBytes, mainBytes, h.MainFlashStart, chip.MainFlashStart},
      {"data", std::uint64_t{h.DataFlashKB} * 1024, dataBytes, h.DataFlashStart, chip.DataFlashStart},
      {"extended", std::uint64_t{h.ExtFlashUnits} * 256, std::uint64_t{chip.ExtFlashUnits} * 256, h.ExtFlashStart,
       chip.ExtFlashStart},
  }};
  for (const AreaShape& shape : shapes) {
    if (auto fault = CheckShape(shape)) return fault;
  }
  // Where the chip's main flash lies in the main image; the main data must lie inside it, or the units
  // would program blank bytes where the data belong.
  const std::uint64_t first = chip.MainFlashStart - chip.MainImageBase;
  if (content.MainIndex < first || content.MainIndex + content.Main.size() > first + mainBytes) {
    return Outside("the main data from image index " + Hex(content.MainIndex, 8) + " lie outside the chip's main " +
                   "flash, image indexes " + Hex(static_cast<std::uint32_t>(first), 8) + "-" +
                   Hex(static_cast<std::uint32_t>(first + mainBytes - 1), 8));
  }
  if (content.Data.size() > dataBytes) {
    return Outside("the data section's " + Decimal(content.Data.size()) + " bytes run past the chip's " +
                   Decimal(dataBytes) + "-byte data flash");
  }
  return std::nullopt;
}

/// The area sizes the block gives the units (the device parameter block's own units).
std::optional<ProjectFault> CheckBlockAreas(const chip::ChipDescriptor& block, const chip::ChipDescriptor& chip) {
  struct Parameter {
    std::string_view name;
    std::uint16_t stored;
    std::uint16_t chip;
  };
  for (const Parameter& p : {Parameter{"main flash parameter", block.MainFlashParam, chip.MainFlashParam},
                             Parameter{"data flash parameter", block.DataFlashParam, chip.DataFlashParam},
                             Parameter{"extended flash parameter", block.ExtFlashParam, chip.ExtFlashParam}}) {
    if (p.stored != p.chip) {
      return Outside("the configuration block's " + std::string(p.name) + " is " + Decimal(p.stored) + ", the chip's " +
                     Decimal(p.chip));
    }
  }
  return std::nullopt;
}

/// The main sums of the header and of the block against the main area the project restores. The
/// verify sum is the CRC-32 or the 32-bit sum, as the CRC box was when the sums were last computed.
std::optional<ProjectFault> CheckMainSums(const image::ProjectContent& content, const image::ImageSums& blockSums) {
  if (content.Main.empty()) return std::nullopt;
  const std::span<const std::uint8_t> main = content.Main;
  const auto last = static_cast<std::uint32_t>(main.size() - 1);
  const std::uint16_t maker = image::GetQuorixCheckSumRT(main, 0, last);
  const std::uint32_t sum32 = image::GetBinaryCheckSumRT(main, 0, last);
  const std::uint32_t crc = image::ImageCrc32(main, 0, last);
  const auto differs = [](std::string text) { return ProjectFault{image::kProjectSumsDiffer, std::move(text)}; };
  struct Stored {
    std::string_view where;
    const image::ImageSums& sums;
  };
  for (const Stored& stored : {Stored{"header", content.Header.Sums}, Stored{"configuration block", blockSums}}) {
    const std::string of = " of the " + std::string(stored.where) + " ";
    const image::ImageSums& s = stored.sums;
    if (s.MainMakerSum != maker) {
      return differs("the main maker sum" + of + Hex(s.MainMakerSum, 4) + " differs from the main area's, " +
                     Hex(maker, 4));
    }
    if (s.MainBinarySum != static_cast<std::uint16_t>(sum32)) {
      return differs("the main binary sum" + of + Hex(s.MainBinarySum, 4) + " differs from the main area's, " +
                     Hex(sum32 & 0xFFFF, 4));
    }
    if (s.MainVerifySum != crc && s.MainVerifySum != sum32) {
      return differs("the main verify sum" + of + Hex(s.MainVerifySum, 8) + " is neither the main area's CRC-32, " +
                     Hex(crc, 8) + ", nor its 32-bit sum, " + Hex(sum32, 8));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProjectFault> CheckProjectContent(const image::ProjectContent& content) {
  const std::optional<chip::ChipDescriptor> chip = TableChip(content.Header);
  const BlockValues block = DecodeBlock(content.Config);
  if (auto fault = CheckChip(content.Header, chip, block)) return fault;
  if (auto fault = CheckAreas(content, *chip)) return fault;
  if (auto fault = CheckBlockAreas(block.chip, *chip)) return fault;
  return CheckMainSums(content, block.sums);
}

image::ProjectRead ReadCheckedProject(const std::filesystem::path& path) {
  image::ProjectRead read = image::ReadProject(path);
  if (!read.content) return read;
  if (std::optional<ProjectFault> fault = CheckProjectContent(*read.content)) {
    read.result = fault->result;
    read.detail = std::move(fault->detail);
    read.content.reset();
  }
  return read;
}

}  // namespace tamselgp::link
