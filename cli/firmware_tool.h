#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace tamselgp::cli {

/// tamselgp-cli firmware pack IMAGE -o FILE   |   tamselgp-cli firmware info FILE
int RunFirmwareCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace tamselgp::cli
