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

/// Writes buffer[start..end] as Intel HEX, buffer[i] at baseAddress + i: 16 data bytes a record,
/// records never crossing a 64 KiB boundary, a type 04 record before the first data record and
/// whenever the upper address changes, ":00000001FF" at the end. Every byte of the range is written.
bool WriteHexFile(const std::filesystem::path& path, std::span<const std::uint8_t> buffer, std::uint32_t baseAddress,
                  std::uint32_t start, std::uint32_t end);

/// Writes buffer[start..end] as Motorola S-records: an S0 header, then S1, S2 or S3 records of 16
/// data bytes as the highest address needs, ended by the matching S9, S8 or S7.
bool WriteSRecordFile(const std::filesystem::path& path, std::span<const std::uint8_t> buffer,
                      std::uint32_t baseAddress, std::uint32_t start, std::uint32_t end);

}  // namespace tamselgp::image
