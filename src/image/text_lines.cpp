#include "image/text_lines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tamselgp::image {
namespace {

constexpr char kEndOfFile = 0x1A;
constexpr std::size_t kChunkSize = 1 << 18;

bool IsSpecial(char c) {
  return c == '\r' || c == kEndOfFile;
}

// Collects one line across chunk borders; a line that lies whole in one chunk without CR is handed
// over without copying.
class LineAssembler {
 public:
  explicit LineAssembler(const std::function<bool(std::string_view)>& onLine) : onLine_(onLine) {}

  // Handles one chunk; false when the file ended (0x1A) or the reader asked to stop.
  bool Feed(std::string_view chunk) {
    while (!chunk.empty()) {
      const std::size_t lf = chunk.find('\n');
      const std::string_view piece = chunk.substr(0, lf);
      if (Append(piece)) {  // 0x1A: the line so far is the last one
        Emit();
        return false;
      }
      if (lf == std::string_view::npos) return true;
      if (!Emit()) return false;
      chunk.remove_prefix(lf + 1);
    }
    return true;
  }

  // The last line, when the file does not end with LF.
  void Finish() {
    Spill();
    if (!pending_.empty()) Emit();
  }

  // The chunk's memory is about to be reused: keep the unfinished line.
  void EndOfChunk() { Spill(); }

 private:
  // Adds a piece of the current line; true when it holds the end-of-file character.
  bool Append(std::string_view piece) {
    const auto special = std::find_if(piece.begin(), piece.end(), IsSpecial);
    if (special == piece.end() && pending_.empty() && !piece_.data()) {
      piece_ = piece;  // the common case: the whole line in one place
      return false;
    }
    Spill();
    for (char c : piece) {
      if (c == kEndOfFile) return true;
      if (c != '\r') pending_.push_back(c);
    }
    return false;
  }

  // Moves a line kept by reference into the owned buffer, before the chunk goes away or more follows.
  void Spill() {
    if (piece_.data()) pending_.assign(piece_);
    piece_ = {};
  }

  bool Emit() {
    const std::string_view line = piece_.data() ? piece_ : std::string_view(pending_);
    const bool goOn = onLine_(line);
    piece_ = {};
    pending_.clear();
    return goOn;
  }

  const std::function<bool(std::string_view)>& onLine_;
  std::string pending_;
  std::string_view piece_;
};

}  // namespace

bool ReadTextLines(std::FILE* file, const std::function<bool(std::string_view line)>& onLine) {
  // Each read has its own chunk: a reader waiting on an error box must not share it with another.
  std::vector<char> chunk(kChunkSize);
  LineAssembler lines(onLine);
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
