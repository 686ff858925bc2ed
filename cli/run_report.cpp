#include "run_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "fileio/atomic_file.h"
#include "log/json_dump.h"

namespace tamselgp::cli {
namespace {

nlohmann::ordered_json TextOrNull(const std::string& text) {
  if (text.empty()) return nullptr;
  return text;
}

nlohmann::ordered_json UnitJson(const UnitResult& unit) {
  nlohmann::ordered_json json;
  json["unit"] = unit.unit;
  json["port"] = unit.port;
  json["identity"] = TextOrNull(unit.identity);
  json["outcome"] = unit.outcome;
  json["failure"] = TextOrNull(unit.failure);
  json["duration_ms"] = unit.durationMs;
  json["record_error"] = TextOrNull(unit.recordError);
  return json;
}

std::size_t Count(const RunReport& report, std::string_view outcome) {
  return static_cast<std::size_t>(std::count_if(report.units.begin(), report.units.end(),
                                                [&](const UnitResult& unit) { return unit.outcome == outcome; }));
}

}  // namespace

std::string RunReportJson(const RunReport& report) {
  nlohmann::ordered_json json;
  json["project"] = report.project;
  json["mode"] = std::string(RunModeName(report.mode));
  json["interrupted"] = report.interrupted;
  json["units"] = nlohmann::ordered_json::array();
  for (const UnitResult& unit : report.units) json["units"].push_back(UnitJson(unit));
  nlohmann::ordered_json& totals = json["totals"];
  totals["units"] = report.units.size();
  totals["passed"] = Count(report, "passed");
  totals["failed"] = Count(report, "failed");
  totals["timed_out"] = Count(report, "timed-out");
  totals["interrupted"] = Count(report, "interrupted");
  return log::DumpJson(json, 2) + "\n";
}

bool WriteRunReport(const std::filesystem::path& path, const RunReport& report, std::string& error) {
  return fileio::WriteFileAtomically(path, RunReportJson(report), &error);
}

bool EveryUnitPassed(const RunReport& report) {
  return !report.units.empty() && Count(report, "passed") == report.units.size();
}

}  // namespace tamselgp::cli
