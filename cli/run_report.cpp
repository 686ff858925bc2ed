#include "run_report.h"

#include <algorithm>

#include "fileio/atomic_file.h"
#include "log/json_text.h"

namespace tamselgp::cli {
namespace {

using log::JsonString;

std::string TextOrNull(const std::string& text) {
  return text.empty() ? "null" : JsonString(text);
}

std::string UnitJson(const UnitResult& unit) {
  return "{\"unit\": " + std::to_string(unit.unit) + ", \"port\": " + JsonString(unit.port) +
         ", \"identity\": " + TextOrNull(unit.identity) + ", \"outcome\": " + JsonString(unit.outcome) +
         ", \"failure\": " + TextOrNull(unit.failure) + ", \"duration_ms\": " + std::to_string(unit.durationMs) +
         ", \"record_error\": " + TextOrNull(unit.recordError) + "}";
}

std::size_t Count(const RunReport& report, std::string_view outcome) {
  return static_cast<std::size_t>(std::count_if(report.units.begin(), report.units.end(),
                                                [&](const UnitResult& unit) { return unit.outcome == outcome; }));
}

}  // namespace

std::string RunReportJson(const RunReport& report) {
  std::string json = "{\n  \"project\": " + JsonString(report.project) +
                     ",\n  \"mode\": " + JsonString(RunModeName(report.mode)) +
                     ",\n  \"interrupted\": " + (report.interrupted ? "true" : "false") + ",\n  \"units\": [";
  for (std::size_t i = 0; i < report.units.size(); ++i) {
    json += (i == 0 ? "\n    " : ",\n    ") + UnitJson(report.units[i]);
  }
  json += "\n  ],\n  \"totals\": {\"units\": " + std::to_string(report.units.size()) +
          ", \"passed\": " + std::to_string(Count(report, "passed")) +
          ", \"failed\": " + std::to_string(Count(report, "failed")) +
          ", \"timed_out\": " + std::to_string(Count(report, "timed-out")) +
          ", \"interrupted\": " + std::to_string(Count(report, "interrupted")) + "}\n}\n";
  return json;
}

bool WriteRunReport(const std::filesystem::path& path, const RunReport& report, std::string& error) {
  return fileio::WriteFileAtomically(path, RunReportJson(report), &error);
}

bool EveryUnitPassed(const RunReport& report) {
  return !report.units.empty() && Count(report, "passed") == report.units.size();
}

}  // namespace tamselgp::cli
