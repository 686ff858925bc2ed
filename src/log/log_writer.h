#pragma once

// The log file written from the information pane when the program ends.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_spill.h"
#include "log/log_config.h"
#include "platform/clock.h"

namespace tamselgp::log {

/// The folder of the automatic logs: the drive root + "RuzodiLogS" when `appDir` begins with a drive
/// letter ("C:\"), otherwise `appDir` (with its trailing separator) + "RuzodiLogS".
std::filesystem::path LogFolder(const std::string& appDir);

/// "Ruzodi_" + date + "_" + time + ".log", every "-", "/", ":" and blank of date and time made "_".
std::string AutoLogFileName(std::string_view shortDate, std::string_view longTime);

/// What became of the log at the end of a run.
struct LogWriteOutcome {
  std::string message;       // for the operator when the log could not be written; empty otherwise
  bool resaveConfig{false};  // an appending customer log failed: the configuration is written again
};

/// Writes the lines (CR LF after each) as the configuration says: nothing when the log is off; an
/// automatic log, only for more than six lines, in a new file named by the clock; a customer log
/// replacing the named file (modes 0 and 1) or appended to it (mode 2, a new file beginning with
/// "Quorix Log File!"). Every file is completed beside its place and renamed into it. A customer log whose
/// name reaches the production record (fileio::MayNameSameFile) is not written, in any mode: the message
/// says so.
LogWriteOutcome WriteLogFile(const LogConfig& config, const LogLines& lines, const std::string& appDir,
                             platform::Clock& clock);

}  // namespace tamselgp::log
