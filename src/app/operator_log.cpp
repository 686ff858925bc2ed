#include "app/operator_log.h"

namespace tamselgp::app {

std::string OperatorLog::TimeStampPrefix() const {
  std::string prefix = "> ";
  prefix += clock_.ShortDate();
  prefix += ' ';
  prefix += clock_.LongTime();
  prefix += ' ';
  return prefix;
}

void OperatorLog::AppendInfo(std::string_view text) {
  std::string line = TimeStampPrefix();
  line += text;
  AppendLine(line);
}

void OperatorLog::AppendLine(std::string_view line) {
  lines_.emplace_back(line);
  if (mirror_) {
    *mirror_ << lines_.back() << '\n';
    mirror_->flush();
  }
  if (observer_) observer_(&lines_.back());
  if (lines_.size() >= kShownLines + kSpillBatch) {
    const auto batchEnd = lines_.begin() + static_cast<std::ptrdiff_t>(kSpillBatch);
    spill_.Add({lines_.begin(), batchEnd});
    lines_.erase(lines_.begin(), batchEnd);
  }
}

void OperatorLog::Clear() {
  lines_.clear();
  spill_.Clear();
  if (observer_) observer_(nullptr);
}

}  // namespace tamselgp::app
