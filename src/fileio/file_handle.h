#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace tamselgp::fileio {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

/// A C stream that closes itself; empty when the file could not be opened.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// For reading. Files are written through fileio::AtomicFile, never opened for writing in place.
inline FileHandle OpenFile(const std::filesystem::path& path, const char* mode) {
  return FileHandle(std::fopen(path.string().c_str(), mode));
}

}  // namespace tamselgp::fileio
