#include "log/log_writer.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "fileio/atomic_file.h"
#include "fileio/regular_file.h"
#include "fileio/same_file.h"
#include "fileio/utf8_path.h"
#include "log/production_record.h"

namespace tamselgp::log {
namespace {

constexpr std::string_view kFolderName = "RuzodiLogS";
constexpr std::size_t kAutoLogMinLines = 7;
constexpr std::string_view kAutoLogError = "Write Log File error!";
constexpr std::string_view kAppendHeader = "Quorix Log File!";

bool WriteLines(fileio::AtomicFile& file, const LogLines& lines) {
  if (lines.spilled && !lines.spilled->CopyTo(file)) return false;
  for (const std::string& line : lines.recent) {
    if (!file.Write(line) || !file.Write("\r\n")) return false;
  }
  return true;
}

bool CopyExisting(const std::filesystem::path& path, fileio::AtomicFile& file) {
  fileio::RegularFile existing = fileio::OpenRegularFile(path);
  return existing.file && file.WriteFrom(existing.file.get());
}

std::string WriteAutoLog(const LogLines& lines, const std::string& appDir, platform::Clock& clock) {
  if (lines.Count() < kAutoLogMinLines) return {};
  const std::filesystem::path folder = LogFolder(appDir);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  fileio::AtomicFile file(folder / AutoLogFileName(clock.ShortDate(), clock.LongTime()));
  if (!WriteLines(file, lines) || !file.Commit()) return std::string(kAutoLogError);
  return {};
}

/// The production record beside the logs is the station's own: a customer log that named it would replace
/// the record with pane lines, or append them to it, in every mode. Refused however the name reaches it.
std::string RecordRefusal(const std::string& name, const std::filesystem::path& record) {
  return "The log is not written: '" + name + "' names the production record '" + fileio::Utf8Text(record) +
         "'; choose another log file.";
}

LogWriteOutcome WriteCustomerLog(const LogConfig& config, const LogLines& lines, const std::string& appDir) {
  if (config.customerFileName.empty()) return {};
  const std::filesystem::path path = fileio::PathFromUtf8(config.customerFileName);
  const std::filesystem::path record = ProductionRecordPath(appDir);
  if (fileio::MayNameSameFile(path, record)) return {RecordRefusal(config.customerFileName, record), false};
  fileio::AtomicFile file(path);
  if (config.customerMode != CustomerFileMode::Append) {
    if (!WriteLines(file, lines) || !file.Commit()) return {file.Error(), false};
    return {};
  }
  std::error_code ignored;
  const bool exists = std::filesystem::exists(path, ignored);
  const bool written = (exists ? CopyExisting(path, file) : file.Write(std::string(kAppendHeader) + "\r\n")) &&
                       WriteLines(file, lines) && file.Commit();
  // An appending log fails silently; the dialog's configuration is written once more.
  return {std::string(), !written};
}

}  // namespace

std::filesystem::path LogFolder(const std::string& appDir) {
  const bool drive = appDir.size() >= 3 && std::isalpha(static_cast<unsigned char>(appDir[0])) && appDir[1] == ':' &&
                     (appDir[2] == '\\' || appDir[2] == '/');
  return fileio::PathFromUtf8((drive ? appDir.substr(0, 3) : appDir) + std::string(kFolderName));
}

std::string AutoLogFileName(std::string_view shortDate, std::string_view longTime) {
  std::string stamp = std::string(shortDate) + "_" + std::string(longTime);
  std::replace_if(
      stamp.begin(), stamp.end(), [](char c) { return c == '-' || c == '/' || c == ':' || c == ' '; }, '_');
  return "Ruzodi_" + stamp + ".log";
}

LogWriteOutcome WriteLogFile(const LogConfig& config, const LogLines& lines, const std::string& appDir,
                             platform::Clock& clock) {
  if (!config.enabled) return {};
  if (config.creation == LogCreation::Automatic) return {WriteAutoLog(lines, appDir, clock), false};
  return WriteCustomerLog(config, lines, appDir);
}

}  // namespace tamselgp::log
