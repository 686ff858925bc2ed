#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "image/file_handle.h"

namespace tamselgp::image {

/// Buffered output of one image file: text records are assembled in memory and written in large
/// blocks. `Close` reports whether every byte reached the file.
class RecordWriter {
 public:
  explicit RecordWriter(const std::filesystem::path& path);
  bool IsOpen() const { return file_ != nullptr; }

  void Append(std::string_view text) { AppendBytes(text.data(), text.size()); }
  void AppendBytes(const void* data, std::size_t size);
  /// Two upper-case hex digits.
  void AppendHexByte(std::uint8_t byte);
  bool Close();

 private:
  void Flush();

  FileHandle file_;
  std::string buffer_;
  bool failed_{false};
};

inline constexpr std::string_view kRecordLineEnd = "\r\n";
inline constexpr std::size_t kRecordDataBytes = 16;

}  // namespace tamselgp::image
