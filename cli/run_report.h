#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "run_options.h"

namespace tamselgp::cli {

/// How one configured unit fared in a production run.
struct UnitResult {
  int unit{0};  // 1 to 10
  std::string port;
  std::string identity;  // the identity text it answered the search with; empty when not found
  /// "passed", "failed" (a unit not found is failed with "not found"), "timed-out" or "interrupted"
  std::string outcome;
  std::string failure;      // empty when passed
  long long durationMs{0};  // from the start of its operation to its end; 0 when it never started
  /// Why its operation's production record line could not be written; empty when it was (or had none).
  std::string recordError;
};

struct RunReport {
  std::string project;
  RunMode mode{RunMode::Download};
  bool interrupted{false};
  std::vector<UnitResult> units;
};

/// The report as JSON: project, mode, interrupted, units (unit, port, identity, outcome, failure,
/// duration_ms, record_error) and totals (units, passed, failed, timed_out, interrupted).
std::string RunReportJson(const RunReport& report);

/// Writes the report through a temporary file renamed into place; false with the reason in `error`.
bool WriteRunReport(const std::filesystem::path& path, const RunReport& report, std::string& error);

/// True when there is at least one unit and every unit passed.
bool EveryUnitPassed(const RunReport& report);

}  // namespace tamselgp::cli
