#include "platform/user_folders.h"

#include <cstdlib>

namespace tamselgp::platform {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

UserFolderVariables ReadUserFolderVariables() {
  return {Variable("HOME"), Variable("XDG_CONFIG_HOME"), Variable("XDG_DATA_HOME")};
}

}  // namespace tamselgp::platform
