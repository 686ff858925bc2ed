#pragma once

// A project saved from what a download is built from: the header of the chip, the settings, the sums and
// the object file's name, the configuration block a download to unit 0 would send, and the images. The
// window's save command and tamselgp-cli's project make both save through it.

#include <cstdint>
#include <filesystem>
#include <string>

#include "image/project_file.h"
#include "link/request_sources.h"

namespace tamselgp::link {

/// The header of a project (model code 15): the selected chip and its areas, the settings' quantity limit
/// and serial step, the sums, the chip configuration's sums, the object file's name and `projectFlags`.
image::ProjectHeader ProjectHeaderOf(const RequestSources& sources, std::uint8_t projectFlags);

/// Writes the project of `sources` to `path`, scrambled with new bytes from sources.Random; empty on
/// success, else the reason (the target then keeps its old content).
std::string WriteProjectFile(const std::filesystem::path& path, const RequestSources& sources,
                             std::uint8_t projectFlags);

}  // namespace tamselgp::link
