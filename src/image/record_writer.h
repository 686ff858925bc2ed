#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "fileio/atomic_file.h"

namespace tamselgp::image {

/// Buffered output of one image file: text records are assembled in memory and written in large
/// blocks to a temporary file that `Close` puts in the target's place. `Close` reports whether every
/// byte reached the file; when it did not, or when the writer is dropped without `Close`, the target
/// keeps its old content.
class RecordWriter {
 public:
  explicit RecordWriter(const std::filesystem::path& path);
  bool IsOpen() const { return file_.IsOpen(); }

  void Append(std::string_view text) { AppendBytes(text.data(), text.size()); }
  void AppendBytes(const void* data, std::size_t size);
  /// Two upper-case hex digits.
  void AppendHexByte(std::uint8_t byte);
  bool Close();

 private:
  void Flush();

  fileio::AtomicFile file_;
  std::string buffer_;
};

inline constexpr std::string_view kRecordLineEnd = "\r\n";
inline constexpr std::size_t kRecordDataBytes = 16;

}  // namespace tamselgp::image
