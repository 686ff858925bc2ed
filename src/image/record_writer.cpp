/*
 * Collects text records in memory, writes them to an atomic file in blocks of about 1 MiB, and
 * writes the rest and commits in Close.
 */
#include "image/record_writer.h"

namespace tamselgp::image {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;
constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

RecordWriter::RecordWriter(const std::filesystem::path& path) : file_(path) {
  // The extra 1024 bytes of room cover text appended after the buffer nears the flush size.
  buffer_.reserve(kFlushSize + 1024);
}

void RecordWriter::AppendBytes(const void* data, std::size_t size) {
  buffer_.append(static_cast<const char*>(data), size);
  // Only AppendBytes flushes; AppendHexByte adds two characters without checking.
  if (buffer_.size() >= kFlushSize) Flush();
}

void RecordWriter::AppendHexByte(std::uint8_t byte) {
  buffer_.push_back(kDigits[byte >> 4]);
  buffer_.push_back(kDigits[byte & 0xF]);
}

void RecordWriter::Flush() {
  file_.Write(buffer_);
  buffer_.clear();
}

bool RecordWriter::Close() {
  Flush();
  return file_.Commit();
}

}  // namespace tamselgp::image
