#include "log/line_spill.h"

namespace tamselgp::log {

void LineSpill::Add(std::span<const std::string> lines) {
  if (!file_) file_.reset(std::tmpfile());
  for (const std::string& line : lines) {
    const bool kept = file_ && std::fseek(file_.get(), 0, SEEK_END) == 0 &&
                      std::fwrite(line.data(), 1, line.size(), file_.get()) == line.size() &&
                      std::fwrite("\r\n", 1, 2, file_.get()) == 2;
    ++(kept ? count_ : lost_);
  }
}

void LineSpill::Clear() {
  file_.reset();
  count_ = 0;
  lost_ = 0;
}

bool LineSpill::CopyTo(fileio::AtomicFile& file) const {
  if (lost_ > 0 && !file.Write("(" + std::to_string(lost_) + " earlier lines of this run could not be kept)\r\n")) {
    return false;
  }
  if (!file_ || count_ == 0) return true;
  return std::fflush(file_.get()) == 0 && std::fseek(file_.get(), 0, SEEK_SET) == 0 && file.WriteFrom(file_.get());
}

}  // namespace tamselgp::log
