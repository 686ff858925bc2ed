#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamselgp::cli {

enum class RunMode { Download, Auto };

/// What `tamselgp-cli run` was asked to do.
struct RunOptions {
  std::string project;
  std::vector<std::string> ports;  // the units' ports in channel order; empty: as the station finds them
  RunMode mode{RunMode::Download};
  std::string reportPath;  // empty: no report
  int findTimeoutSeconds{10};
};

inline constexpr int kMaxFindTimeoutSeconds = 3600;

/// The options, or nothing after a usage message on `err`: exactly one project, exactly one of --download
/// and --auto, --ports with one to ten non-empty names, --find-timeout a whole number from 1 to 3600.
std::optional<RunOptions> ParseRunOptions(std::span<const std::string_view> args, std::ostream& err);

/// "download" or "auto".
std::string_view RunModeName(RunMode mode);

}  // namespace tamselgp::cli
