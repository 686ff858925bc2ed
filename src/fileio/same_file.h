#pragma once

#include <filesystem>

namespace tamselgp::fileio {

/// Whether writing through one name could change the file the other names: they name one existing file
/// (by any name: a link, a hard link, another letter case on a file system that ignores case), or they
/// resolve to the same place once made absolute (relative names from the current folder), their links
/// followed and "." and ".." taken out, compared without regard to the case of ASCII letters, since a
/// folder that ignores case makes those one file as soon as one of them is written.
bool MayNameSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tamselgp::fileio
