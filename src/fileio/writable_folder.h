#pragma once

#include <filesystem>

namespace tamselgp::fileio {

/// Whether a new file can be made in `folder`, asked of the system itself: a file of a fresh name is
/// created there and removed at once, so that permissions, access lists, read-only mounts and the
/// administrator's rights all count as they will for the real files. Nothing is left behind. False for
/// a missing folder or anything that is not a folder.
bool CanCreateFilesIn(const std::filesystem::path& folder);

}  // namespace tamselgp::fileio
