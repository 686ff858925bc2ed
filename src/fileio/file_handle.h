#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace tamselgp::fileio {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

/// A C stream that closes itself; empty when the file could not be opened.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// For reading. Files are written through fileio::AtomicFile, never opened for writing in place.
inline FileHandle OpenFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  // The narrow fopen takes the name in the ANSI code page, where a Chinese or Cyrillic name is lost.
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return FileHandle(::_wfopen(path.c_str(), wideMode.c_str()));
#else
  return FileHandle(std::fopen(path.c_str(), mode));
#endif
}

}  // namespace tamselgp::fileio
