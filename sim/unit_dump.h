#pragma once

// What a simulated unit holds when the simulator ends, as files for a test or a person to compare:
// the chip's areas, the downloaded images and the download's settings.

#include <filesystem>
#include <optional>
#include <string>

#include "sim/simulated_unit.h"

namespace tamselgp::sim {

/// Writes unitN-chip-main.bin, unitN-chip-data.bin, unitN-chip-ext.bin, unitN-config.bin,
/// unitN-download-main.bin, unitN-download-data.bin, unitN-download-ext.bin, unitN-firmware.bin (the
/// firmware received in upgrades, 0xFF where nothing came) and, once the unit took a download,
/// unitN-download-settings.bin into `dir`, each through an AtomicFile. Returns the first error.
std::optional<std::string> DumpUnit(const SimulatedUnit& unit, int number, const std::filesystem::path& dir);

}  // namespace tamselgp::sim
