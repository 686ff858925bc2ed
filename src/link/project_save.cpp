#include "link/project_save.h"

#include "link/project_config.h"

namespace tamselgp::link {

image::ProjectHeader ProjectHeaderOf(const RequestSources& sources, std::uint8_t projectFlags) {
  const chip::ChipDescriptor& chip = sources.Chip;
  image::ProjectHeader header;
  header.ModelCode = image::kStationModelCode;
  header.ChipName = chip.SelectedChipName;
  header.ObjectFileName = std::string(sources.ObjectFileName);
  header.QuantityLimit = sources.Settings.QuantityLimit;
  header.SerialStep = sources.Settings.SerialStep;
  header.FamilyCode = chip.FamilyCode;
  header.SeriesCode = chip.SeriesCode;
  header.ChipIndex = chip.ChipIndex;
  header.MainBytes = std::uint32_t{chip.MainFlashKB} * 1024;
  header.DataFlashKB = chip.DataFlashKB;
  header.ExtFlashUnits = chip.ExtFlashUnits;
  header.MainFlashStart = chip.MainFlashStart;
  header.DataFlashStart = chip.DataFlashStart;
  header.ExtFlashStart = chip.ExtFlashStart;
  header.ProjectFlags = projectFlags;
  header.Sums = sources.Sums;
  header.ConfigBinarySum = sources.Config.ConfigBinarySum;
  header.ConfigMakerSum = sources.Config.ConfigMakerSum;
  return header;
}

std::string WriteProjectFile(const std::filesystem::path& path, const RequestSources& sources,
                             std::uint8_t projectFlags) {
  return image::WriteProject(path, ProjectHeaderOf(sources, projectFlags), ProjectConfigBlock(sources), sources.Images,
                             sources.Random);
}

}  // namespace tamselgp::link
