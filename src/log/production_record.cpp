#include "log/production_record.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include "fileio/append_file.h"
#include "log/json_text.h"
#include "log/log_writer.h"

namespace tamselgp::log {
namespace {

std::string HexOrNull(const std::optional<std::uint32_t>& value) {
  if (!value) return "null";
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(*value));
  return JsonString(text);
}

std::string TextOrNull(std::string_view text) {
  return text.empty() ? "null" : JsonString(text);
}

}  // namespace

std::filesystem::path ProductionRecordPath(const std::string& appDir) {
  return LogFolder(appDir) / kProductionRecordFileName;
}

std::string RecordLine(const RecordEntry& entry) {
  std::string line = "{\"time\":" + JsonString(entry.time);
  line += ",\"unit\":" + std::to_string(entry.unit);
  line += ",\"port\":" + JsonString(entry.port);
  line += ",\"identity\":" + TextOrNull(entry.identity);
  line += ",\"operation\":" + JsonString(entry.operation);
  line += ",\"serial\":" + HexOrNull(entry.serialNumber);
  line += ",\"main_sum\":" + HexOrNull(entry.mainSum);
  line += ",\"main_sum_kind\":" + (entry.mainSum ? TextOrNull(entry.mainSumKind) : std::string("null"));
  line += ",\"outcome\":" + JsonString(entry.outcome);
  line += ",\"error\":" + TextOrNull(entry.error);
  line += "}\n";
  return line;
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
    if (error != nullptr) *error = "cannot append to '" + path.string() + "': " + folderError.message();
    return false;
  }
  return fileio::AppendWhole(path, RecordLine(entry), error);
}

}  // namespace tamselgp::log
