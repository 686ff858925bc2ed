#pragma once

// "GenLogX.cfg" beside the program: one keyword per line, between "[ConfigLog]" and "[EndCfg]".

#include <filesystem>
#include <string>

#include "log/log_config_dialog.h"

namespace tamselgp::log {

inline constexpr std::string_view kLogConfigFileName = "GenLogX.cfg";

/// Applies the file's keywords to the dialog's controls, through their click handlers, in file order.
/// A missing file, one that cannot be read, or one whose first line is not "[ConfigLog]" changes nothing.
void LoadLogConfig(const std::filesystem::path& file, LogConfigDialog& dialog);

/// The file's text for the configuration (lines ended by CR LF).
std::string LogConfigText(const LogConfig& config);
/// Writes the file anew; false, with the reason in `error`, when it could not be written (the old
/// file then stands).
bool SaveLogConfig(const std::filesystem::path& file, const LogConfig& config, std::string* error = nullptr);

}  // namespace tamselgp::log
