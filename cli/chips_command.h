#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace tamselgp::cli {

/// `tamselgp-cli chips [--part NAME]`: the chip table as CSV. `args` are the arguments after "chips".
/// Returns the exit code: 0 done, 1 part number not in the table, 2 bad arguments.
int RunChipsCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace tamselgp::cli
