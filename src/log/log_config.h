#pragma once

#include <string>

namespace tamselgp::log {

/// How the information pane becomes a log file when the program ends.
enum class LogCreation { Automatic = 0, Customer = 1 };
/// What a customer log does with a file of its name: a new file, the file overwritten, or the lines appended.
enum class CustomerFileMode { NewFile = 0, Overwrite = 1, Append = 2 };

inline constexpr std::string_view kDefaultCustomerFileName = "Ruzodi2021.log";

/// The log configuration as the log configuration dialog's controls hold it.
struct LogConfig {
  bool enabled{true};
  LogCreation creation{LogCreation::Automatic};
  CustomerFileMode customerMode{CustomerFileMode::NewFile};
  std::string customerFileName{kDefaultCustomerFileName};
};

}  // namespace tamselgp::log
