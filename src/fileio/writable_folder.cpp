#include "fileio/writable_folder.h"

#include "fileio/file_handle.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace tamselgp::fileio {

bool CanCreateFilesIn(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return false;
  std::random_device seed;
  std::mt19937_64 names(seed());
  // A name that exists already (another station probing at once) is tried again under another name.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::filesystem::path probe = folder / (".tamselgp-probe-" + std::to_string(names()));
    // "x": created here or not at all, never an existing file opened.
    FileHandle file = OpenFile(probe, "wbx");
    if (!file) {
      if (errno == EEXIST) continue;
      return false;
    }
    file.reset();
    std::filesystem::remove(probe, error);
    return true;
  }
  return false;
}

}  // namespace tamselgp::fileio
