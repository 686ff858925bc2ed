#pragma once

// Reading a small text file that anybody may have put beside the program: only a regular file is read,
// and never more than the caller's limits, so a device, a FIFO or a huge file costs a bounded read.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tamselgp::fileio {

struct TextFileLimits {
  std::size_t maxLineBytes;  // a longer line is not kept
  std::size_t maxFileBytes;  // bytes after these are not read
};

enum class TextFileStatus {
  Read,
  Missing,     // nothing of that name
  NotRegular,  // a folder, device, FIFO or socket (also through a symbolic link): never opened for reading
  Unreadable,  // there, but it cannot be opened or read
};

struct TextFileLines {
  TextFileStatus status{TextFileStatus::Missing};
  /// The lines without their ends (LF or CR LF). A line longer than the limit stays in its place as an
  /// empty line, so the lines around it keep their numbers.
  std::vector<std::string> lines;
  std::vector<std::size_t> longLines;  // 1-based numbers of the lines that were too long
  /// The file is longer than the limit: only the lines that end within its first maxFileBytes bytes
  /// (and a last line without a line end that fits there) are read; a line cut by the limit is dropped.
  bool truncated{false};
};

TextFileLines ReadTextFileLines(const std::filesystem::path& path, const TextFileLimits& limits);

}  // namespace tamselgp::fileio
