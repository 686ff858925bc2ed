#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_spill.h"
#include "platform/clock.h"

namespace tamselgp::app {

/// The operator log: the station's running account of everything it does, as the window's information
/// pane shows it, and the source of the log file. Lines are only ever added at the end. The pane keeps the newest
/// lines: when it holds kShownLines + kSpillBatch of them, the oldest kSpillBatch go to the log's spill, so days of
/// production (or a babbling unit) cost a bounded memory and the log still gets every line.
class OperatorLog {
 public:
  static constexpr std::size_t kShownLines = 5000;
  static constexpr std::size_t kSpillBatch = 1000;

  explicit OperatorLog(platform::Clock& clock) : clock_(clock) {}

  /// "> " + short date + " " + long time + " " + text.
  void AppendInfo(std::string_view text);
  /// The line exactly as given (indented details, empty separator lines).
  void AppendLine(std::string_view line);
  void Clear();

  /// "> " + short date + " " + long time + " ", taken now.
  std::string TimeStampPrefix() const;

  /// The lines the pane still holds, oldest first.
  const std::vector<std::string>& Lines() const { return lines_; }
  /// Every line since start-up or the last Clear, for the log: those gone to the spill, then Lines().
  log::LogLines ForLog() const { return {&spill_, lines_}; }

  /// Every added line is also written here as it is added (UTF-8, one line each, flushed).
  void SetMirror(std::ostream* mirror) { mirror_ = mirror; }
  /// Told of every added line and of clearing (the station passes it on to its observers).
  void SetObserver(std::function<void(const std::string* addedOrNullForCleared)> observer) {
    observer_ = std::move(observer);
  }

 private:
  platform::Clock& clock_;
  std::vector<std::string> lines_;
  log::LineSpill spill_;
  std::ostream* mirror_{nullptr};
  std::function<void(const std::string*)> observer_;
};

}  // namespace tamselgp::app
