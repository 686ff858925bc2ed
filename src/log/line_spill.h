#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "fileio/atomic_file.h"

namespace tamselgp::log {

/// Lines that left the information pane on their way to the log: kept in order in an anonymous temporary
/// file (gone with the process, even after a crash), so days of production cost a bounded memory and the
/// log at the end still holds every line.
class LineSpill {
 public:
  /// Appends the lines (each ended by CR LF, as in the log). Lines that find no room (no temporary file,
  /// a full disk) are counted as lost.
  void Add(std::span<const std::string> lines);
  /// Forgets every line (the operator cleared the pane).
  void Clear();

  std::size_t Count() const { return count_; }
  std::size_t Lost() const { return lost_; }

  /// Writes the kept lines, in order, to `file`; false when reading them back or writing failed.
  bool CopyTo(fileio::AtomicFile& file) const;

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::size_t count_{0};
  std::size_t lost_{0};
};

/// The lines of a log: those that left the pane, then those it still shows.
struct LogLines {
  const LineSpill* spilled{nullptr};
  std::span<const std::string> recent;

  std::size_t Count() const { return (spilled ? spilled->Count() + spilled->Lost() : 0) + recent.size(); }
};

}  // namespace tamselgp::log
