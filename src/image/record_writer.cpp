#include "image/record_writer.h"

namespace tamselgp::image {
namespace {

constexpr std::size_t kFlushSize = 1 << 20;
constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

RecordWriter::RecordWriter(const std::filesystem::path& path) : file_(OpenFile(path, "wb")) {
  buffer_.reserve(kFlushSize + 1024);
}

void RecordWriter::AppendBytes(const void* data, std::size_t size) {
  buffer_.append(static_cast<const char*>(data), size);
  if (buffer_.size() >= kFlushSize) Flush();
}

void RecordWriter::AppendHexByte(std::uint8_t byte) {
  buffer_.push_back(kDigits[byte >> 4]);
  buffer_.push_back(kDigits[byte & 0xF]);
}

void RecordWriter::Flush() {
  if (file_ && !buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size()) {
    failed_ = true;
  }
  buffer_.clear();
}

bool RecordWriter::Close() {
  if (!file_) return false;
  Flush();
  const bool closed = std::fclose(file_.release()) == 0;
  return closed && !failed_;
}

}  // namespace tamselgp::image
