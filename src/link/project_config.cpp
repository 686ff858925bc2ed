#include "link/project_config.h"

#include <algorithm>
#include <array>

#include "link/download_requests.h"

namespace tamselgp::link {
namespace {

constexpr std::size_t kChipConfigAt = 1024;  // block offset of the chip configuration block

template <typename T>
struct Field {
  std::size_t offset;  // block offset (request offset - 8), little-endian
  T& to;
};

template <typename T>
void Take(const image::ProjectConfigBytes& block, std::initializer_list<Field<T>> fields) {
  for (const Field<T>& field : fields) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T{block[field.offset + i]} << (8 * i));
    field.to = value;
  }
}

}  // namespace

image::ProjectConfigBytes ProjectConfigBlock(const RequestSources& sources) {
  std::array<std::uint8_t, kScrambledEnd> message{};
  FillDownloadConfigBlock(message, 0, sources);
  image::ProjectConfigBytes block;
  std::copy(message.begin() + kScrambledFirst, message.end(), block.begin());
  return block;
}

void ApplyProjectConfig(const image::ProjectConfigBytes& block, const ProjectConfigTargets& targets) {
  chip::ChipDescriptor& chip = targets.Chip;
  model::ProgramSettings& settings = targets.Settings;
  image::ImageSums& sums = targets.Sums;
  Take<std::uint8_t>(block, {{6, chip.SeriesCode},           {7, chip.ChipIndex},
                             {9, settings.AutoDetectMode},   {12, settings.PowerOnSettle},
                             {13, settings.PowerOffSettle},  {14, settings.PowerFlags},
                             {15, settings.InterfaceFlags},  {16, settings.AreaFlags},
                             {17, settings.AreaSummary},     {18, chip.GroupCode},
                             {19, chip.SpareByte},           {60, chip.ProtectionByte},
                             {66, chip.PresetByteA},         {67, chip.PresetByteB},
                             {80, settings.ClockIndex},      {81, settings.CpuClockIndex},
                             {82, settings.ChipInsertTicks}, {83, settings.ChipRemoveTicks},
                             {100, settings.SerialFlags},    {101, targets.ProjectOptionByte},
                             {102, settings.SerialLength}});
  Take<std::uint16_t>(block, {{20, chip.MainFlashParam},
                              {28, chip.DataFlashParam},
                              {30, chip.ExtFlashParam},
                              {32, chip.ChipWordA},
                              {34, chip.ChipWordB},
                              {36, sums.MainMakerSum},
                              {38, sums.MainBinarySum},
                              {40, sums.DataMakerSum},
                              {42, sums.DataBinarySum},
                              {44, sums.ExtMakerSum},
                              {46, sums.ExtBinarySum},
                              {48, targets.Config.ConfigMakerSum},
                              {50, targets.Config.ConfigBinarySum},
                              {64, chip.PresetWord}});
  Take<std::uint32_t>(block, {{68, sums.MainVerifySum},
                              {72, sums.ExtVerifySum},
                              {76, sums.DataVerifySum},
                              {104, settings.SerialAddress},
                              {108, settings.SerialNumber},  // unit 0's first serial number
                              {112, settings.QuantityLimit}});
  std::copy_n(block.begin() + kChipConfigAt, chip::kConfigBlockSize, targets.Config.Bytes.begin());
}

}  // namespace tamselgp::link
