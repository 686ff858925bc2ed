#include "log/production_record.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "fileio/append_file.h"
#include "fileio/utf8_path.h"
#include "log/json_dump.h"
#include "log/log_writer.h"

namespace tamselgp::log {
namespace {

nlohmann::ordered_json HexOrNull(const std::optional<std::uint32_t>& value) {
  if (!value) return nullptr;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(*value));
  return text;
}

nlohmann::ordered_json TextOrNull(const std::string& text) {
  if (text.empty()) return nullptr;
  return text;
}

}  // namespace

std::filesystem::path ProductionRecordPath(const std::string& appDir) {
  return LogFolder(appDir) / kProductionRecordFileName;
}

std::string RecordLine(const RecordEntry& entry) {
  nlohmann::ordered_json line;
  line["time"] = entry.time;
  line["unit"] = entry.unit;
  line["port"] = entry.port;
  line["identity"] = TextOrNull(entry.identity);
  line["operation"] = entry.operation;
  line["serial"] = HexOrNull(entry.serialNumber);
  line["main_sum"] = HexOrNull(entry.mainSum);
  line["main_sum_kind"] = entry.mainSum ? TextOrNull(entry.mainSumKind) : nullptr;
  line["outcome"] = entry.outcome;
  line["error"] = TextOrNull(entry.error);
  return DumpJson(line) + "\n";
}

std::string IsoUtcTime(std::chrono::system_clock::time_point time) {
  const auto since = time.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count();
  const std::time_t whole = static_cast<std::time_t>(seconds.count());
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &whole);
#else
  gmtime_r(&whole, &utc);
#endif
  char text[96];  // room for any int the fields could hold, though a date takes 24
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

bool AppendRecord(const std::filesystem::path& path, const RecordEntry& entry, std::string* error) {
  // A folder that cannot be made is the reason, not the missing folder the append would then meet.
  std::error_code folderError;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), folderError);
  if (folderError) {
    if (error != nullptr) *error = "cannot append to '" + fileio::Utf8Text(path) + "': " + folderError.message();
    return false;
  }
  return fileio::AppendWhole(path, RecordLine(entry), error);
}

}  // namespace tamselgp::log
