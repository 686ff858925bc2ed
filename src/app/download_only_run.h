#pragma once

// How a download-only run (`tamselgp PROJECT.PQX OFF`) ends: the program's exit code, which a supervising
// process reads beside the result file (docs/station.md, "How a download-only run ends").

#include <string>
#include <vector>

namespace tamselgp::app {

/// The exit codes of a download-only run. 0 only when "ResDW.Txt" says "Download Success"; every other
/// end leaves no result file. The codes of tamselgp-cli run where the two mean the same (1, 3).
enum class DownloadOnlyExit : int {
  /// Every configured unit took the download, each line is in the production record, "ResDW.Txt" is written.
  Success = 0,
  /// A file the run must write or delete: a result file of an earlier run that cannot be deleted, a data
  /// folder that takes no new file, a production record line or the result file that cannot be written.
  FileError = 1,
  /// Every configured unit was found, but a unit's download failed, timed out or never began.
  UnitFailed = 3,
  /// The project is missing or cannot be read, at start-up or when the download begins.
  ProjectError = 4,
  /// No port to search for units on, or a configured unit not found in time (kDownloadOnlyPatienceTicks).
  UnitsNotFound = 5,
  /// The unit firmware file "Kelvane.FWR" is not in the current folder.
  FirmwareMissing = 6,
};

/// How long a download-only run waits, while none of its units is at work, for what it waits for: the
/// configured units to answer the search, the download to begin. 10 s in 30 ms supervision ticks; it is
/// counted again from every search and every unit found, and stands still while a unit is at work (an
/// operation, a firmware upgrade), which its step budgets bound.
inline constexpr int kDownloadOnlyPatienceTicks = 334;
inline constexpr int kDownloadOnlyPatienceSeconds = 10;

/// The pane's last line of a download-only run that failed: "The download-only run ends with exit code N: REASON."
std::string DownloadOnlyEndText(DownloadOnlyExit code, const std::string& reason);
/// The channels (0-based) as the pane names them: "programmer 2", "programmers 1, 3 and 4".
std::string ProgrammersText(const std::vector<int>& channels);

}  // namespace tamselgp::app
