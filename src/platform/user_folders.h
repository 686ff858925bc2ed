#pragma once

// Where the user's own settings and data belong on a Linux desktop (the XDG base directories), read from
// the environment.

#include <string>

namespace tamselgp::platform {

/// The environment's answer; an unset variable is empty.
struct UserFolderVariables {
  std::string home;        // HOME
  std::string configHome;  // XDG_CONFIG_HOME
  std::string dataHome;    // XDG_DATA_HOME
};

UserFolderVariables ReadUserFolderVariables();

}  // namespace tamselgp::platform
