#include "fileio/text_file.h"

#include "fileio/regular_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>

namespace tamselgp::fileio {
namespace {

constexpr std::size_t kChunkBytes = 16 * 1024;

/// Bytes read, 0 at the end, nothing on a read error.
std::optional<std::size_t> Read(std::FILE* file, char* buffer, std::size_t size) {
  const std::size_t got = std::fread(buffer, 1, size, file);
  if (got == 0 && std::ferror(file)) return std::nullopt;
  return got;
}

/// Splits the bytes into lines, keeping no more than the line limit of any line.
class LineSplitter {
 public:
  LineSplitter(TextFileLines& out, std::size_t maxLineBytes) : out_(out), maxLineBytes_(maxLineBytes) {}

  void Feed(const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      if (bytes[i] == '\n') {
        EndLine();
      } else if (line_.size() <= maxLineBytes_) {  // one byte of room for the CR of CR LF
        line_.push_back(bytes[i]);
      } else {
        tooLong_ = true;
      }
    }
  }

  /// The last line has no line end; it counts when the file ended there.
  void Finish() {
    if (!line_.empty() || tooLong_) EndLine();
  }

 private:
  void EndLine() {
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (tooLong_ || line_.size() > maxLineBytes_) {
      line_.clear();
      out_.longLines.push_back(out_.lines.size() + 1);
    }
    out_.lines.push_back(std::move(line_));
    line_.clear();
    tooLong_ = false;
  }

  TextFileLines& out_;
  std::size_t maxLineBytes_;
  std::string line_;
  bool tooLong_{false};
};

TextFileStatus TypeOf(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return TextFileStatus::Missing;
  if (error) return TextFileStatus::Unreadable;
  return std::filesystem::is_regular_file(status) ? TextFileStatus::Read : TextFileStatus::NotRegular;
}

}  // namespace

TextFileLines ReadTextFileLines(const std::filesystem::path& path, const TextFileLimits& limits) {
  TextFileLines result;
  result.status = TypeOf(path);
  if (result.status != TextFileStatus::Read) return result;  // a device or FIFO is never opened
  const RegularFile opened = OpenRegularFile(path);
  if (!opened.file) {
    result.status = TextFileStatus::Unreadable;  // also a FIFO put in its place since the check
    return result;
  }
  LineSplitter splitter(result, limits.maxLineBytes);
  std::array<char, kChunkBytes> chunk{};
  std::size_t total = 0;
  for (;;) {
    // One byte past the limit tells whether the file goes on.
    const std::size_t room = total < limits.maxFileBytes ? limits.maxFileBytes - total : 1;
    const std::optional<std::size_t> got = Read(opened.file.get(), chunk.data(), std::min(room, chunk.size()));
    if (!got) {
      result = TextFileLines();
      result.status = TextFileStatus::Unreadable;
      return result;
    }
    if (*got == 0) break;
    if (total >= limits.maxFileBytes) {
      result.truncated = true;  // the line cut by the limit is dropped
      return result;
    }
    splitter.Feed(chunk.data(), *got);
    total += *got;
  }
  splitter.Finish();
  return result;
}

}  // namespace tamselgp::fileio
