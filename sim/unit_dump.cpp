#include "sim/unit_dump.h"

#include <span>
#include <utility>

#include "fileio/atomic_file.h"

namespace tamselgp::sim {
namespace {

std::optional<std::string> WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  fileio::AtomicFile file(path);
  if (file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit()) return std::nullopt;
  return file.Error();
}

}  // namespace

std::optional<std::string> DumpUnit(const SimulatedUnit& unit, int number, const std::filesystem::path& dir) {
  const UnitOperations& ops = unit.Operations();
  const TargetChip& chip = ops.Chip();
  std::vector<std::pair<std::string, std::span<const std::uint8_t>>> files = {
      {"chip-main", chip.Area(ChipArea::Main)}, {"chip-data", chip.Area(ChipArea::Data)},
      {"chip-ext", chip.Area(ChipArea::Ext)},   {"config", chip.Config()},
      {"download-main", ops.Downloaded().main}, {"download-data", ops.Downloaded().data},
      {"download-ext", ops.Downloaded().ext},   {"firmware", ops.Firmware().Image()},
  };
  if (ops.Settings()) files.emplace_back("download-settings", ops.Settings()->Bytes());
  const std::string prefix = "unit" + std::to_string(number) + "-";
  for (const auto& [name, bytes] : files) {
    if (auto error = WriteFile(dir / (prefix + name + ".bin"), bytes)) return error;
  }
  return std::nullopt;
}

}  // namespace tamselgp::sim
