#include "image/text_lines.h"

#include <string>
#include <vector>

namespace tamselgp::image {
namespace {

constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kChunkSize = 1 << 18;
constexpr std::size_t kNone = std::string_view::npos;

// Index of the first CR, LF or 0x1A, or kNone.
std::size_t FindLineEnd(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r' || c == kEndOfFile) return i;
  }
  return kNone;
}

// Splits the chunks into lines. A line that lies whole in one chunk is handed over without copying;
// only a line cut by a chunk border is collected, and never more than kMaxLineChars of it.
class LineSplitter {
 public:
  explicit LineSplitter(const std::function<bool(const TextLine&)>& onLine) : onLine_(onLine) {
    pending_.reserve(kMaxLineChars);
  }

  // Handles one chunk; false when the file ended (0x1A) or the reader asked to stop.
  bool Feed(std::string_view chunk) {
    if (afterCr_ && chunk.front() == '\n') chunk.remove_prefix(1);  // the LF of a CR LF cut by the border
    afterCr_ = false;
    while (!chunk.empty()) {
      const std::size_t end = FindLineEnd(chunk);
      if (!Add(chunk.substr(0, end))) return false;
      if (end == kNone) return true;
      const char mark = chunk[end];
      if (!EndLine() || mark == kEndOfFile) return false;
      chunk.remove_prefix(end + 1);
      if (mark == '\r' && chunk.empty()) {
        afterCr_ = true;  // its LF, if any, begins the next chunk
      } else if (mark == '\r' && chunk.front() == '\n') {
        chunk.remove_prefix(1);  // CR LF is one line end
      }
    }
    return true;
  }

  // The chunk's memory is about to be reused: keep the unfinished line.
  void EndOfChunk() {
    if (!whole_.data()) return;
    pending_.assign(whole_);
    whole_ = {};
  }

  // The last line, when the file does not end with a line end.
  void Finish() {
    if (!pending_.empty()) EndLine();
  }

 private:
  // Adds a piece of the current line; false when the reader stopped at a line found too long.
  bool Add(std::string_view piece) {
    if (skipping_) return true;
    if (pending_.empty() && !whole_.data() && piece.size() <= kMaxLineChars) {
      whole_ = piece;  // the common case: the line in one place, kept by reference
      return true;
    }
    EndOfChunk();
    if (pending_.size() + piece.size() <= kMaxLineChars) {
      pending_.append(piece);
      return true;
    }
    pending_.clear();
    skipping_ = true;
    return onLine_(TextLine{.text = {}, .tooLong = true});
  }

  // A line end: hands the line over unless it was already reported as too long.
  bool EndLine() {
    const bool reported = skipping_;
    const std::string_view text = whole_.data() ? whole_ : std::string_view(pending_);
    const bool goOn = reported || onLine_(TextLine{.text = text, .tooLong = false});
    whole_ = {};
    pending_.clear();
    skipping_ = false;
    return goOn;
  }

  const std::function<bool(const TextLine&)>& onLine_;
  std::string pending_;     // a line cut by a chunk border, at most kMaxLineChars
  std::string_view whole_;  // a line inside the current chunk
  bool skipping_{false};    // the current line was too long and has been reported
  bool afterCr_{false};     // the last chunk ended with CR
};

}  // namespace

bool ReadTextLines(std::FILE* file, const std::function<bool(const TextLine& line)>& onLine) {
  // Each read has its own chunk: a reader waiting on an error box must not share it with another.
  std::vector<char> chunk(kChunkSize);
  LineSplitter lines(onLine);
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    if (got > 0) {
      if (!lines.Feed(std::string_view(chunk.data(), got))) return true;
      lines.EndOfChunk();
    }
    if (got < chunk.size()) break;
  }
  if (std::ferror(file)) return false;
  lines.Finish();
  return true;
}

}  // namespace tamselgp::image
