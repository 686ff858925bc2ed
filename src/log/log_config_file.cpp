#include "log/log_config_file.h"

#include "fileio/atomic_file.h"
#include "fileio/text_file.h"

namespace tamselgp::log {
namespace {

// The file holds a handful of short keywords and one file name: anything longer is not a configuration.
constexpr fileio::TextFileLimits kLimits{.maxLineBytes = 4096, .maxFileBytes = 64 * 1024};
constexpr std::string_view kFirstLine = "[ConfigLog]";
constexpr std::string_view kLastLine = "[EndCfg]";
constexpr std::string_view kNamePrefix = "SpcFile=";

void ApplyLine(const std::string& line, LogConfigControls& controls) {
  if (line == "EnLog") return controls.CheckBoxLogClick(true);
  if (line == "DnLog") return controls.CheckBoxLogClick(false);
  if (line == "System") return controls.RadioGrpCreatClick(LogCreation::Automatic);
  if (line == "Customer") return controls.RadioGrpCreatClick(LogCreation::Customer);
  for (int mode = 0; mode < 3; ++mode) {
    if (line == "CusDef" + std::to_string(mode)) return controls.RadioGrpModClick(static_cast<CustomerFileMode>(mode));
  }
  if (line.rfind(kNamePrefix, 0) == 0) controls.SetCustomerFileName(line.substr(kNamePrefix.size()));
}

}  // namespace

void LoadLogConfig(const std::filesystem::path& file, LogConfigControls& controls) {
  const fileio::TextFileLines text = fileio::ReadTextFileLines(file, kLimits);
  if (text.status != fileio::TextFileStatus::Read || text.lines.empty() || text.lines[0] != kFirstLine) return;
  for (std::size_t i = 1; i < text.lines.size() && text.lines[i] != kLastLine; ++i) ApplyLine(text.lines[i], controls);
}

std::string LogConfigText(const LogConfig& config) {
  std::string text = std::string(kFirstLine) + "\r\n";
  text += config.enabled ? "EnLog\r\n" : "DnLog\r\n";
  if (config.creation == LogCreation::Automatic) {
    text += "System\r\n";
  } else {
    text += "Customer\r\nCusDef" + std::to_string(static_cast<int>(config.customerMode)) + "\r\n";
    text += std::string(kNamePrefix) + config.customerFileName + "\r\n";
  }
  return text + std::string(kLastLine) + "\r\n";
}

bool SaveLogConfig(const std::filesystem::path& file, const LogConfig& config, std::string* error) {
  return fileio::WriteFileAtomically(file, LogConfigText(config), error);
}

}  // namespace tamselgp::log
