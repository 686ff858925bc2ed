#pragma once

// "GenLogX.cfg" beside the program: one keyword per line, between "[ConfigLog]" and "[EndCfg]".

#include <filesystem>
#include <string>

#include "log/log_config.h"

namespace tamselgp::log {

inline constexpr std::string_view kLogConfigFileName = "GenLogX.cfg";

/// What the file's keywords set: the log configuration dialog's controls, through their click handlers,
/// so that a keyword does what the operator's click does (choosing the creation mode resets the file mode).
class LogConfigControls {
 public:
  virtual void CheckBoxLogClick(bool checked) = 0;
  virtual void RadioGrpCreatClick(LogCreation creation) = 0;
  virtual void RadioGrpModClick(CustomerFileMode mode) = 0;
  virtual void SetCustomerFileName(std::string name) = 0;

 protected:
  ~LogConfigControls() = default;
};

/// Applies the file's keywords to the controls, in file order.
/// A missing file, one that cannot be read, or one whose first line is not "[ConfigLog]" changes nothing.
void LoadLogConfig(const std::filesystem::path& file, LogConfigControls& controls);

/// The file's text for the configuration (lines ended by CR LF).
std::string LogConfigText(const LogConfig& config);
/// Writes the file anew; false, with the reason in `error`, when it could not be written (the old
/// file then stands).
bool SaveLogConfig(const std::filesystem::path& file, const LogConfig& config, std::string* error = nullptr);

}  // namespace tamselgp::log
