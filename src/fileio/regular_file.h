#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "fileio/file_handle.h"

namespace tamselgp::fileio {

/// An object file opened for reading, or why it could not be.
struct RegularFile {
  FileHandle file;         // empty when the file was refused
  std::uintmax_t size{0};  // the length the file system gives
  std::string error;       // the system's message, or "Not a regular file"; empty when open
};

/// Opens an existing regular file for reading; a link counts as its target. A directory, device,
/// FIFO or socket is refused without being read, and opening never waits for a writer.
RegularFile OpenRegularFile(const std::filesystem::path& path);

}  // namespace tamselgp::fileio
