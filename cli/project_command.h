#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace tamselgp::cli {

/// `tamselgp-cli project info FILE.PQX`: what opening the project would restore, one "name: value" line
/// each. Returns the exit code: 0 a sound project, 1 a file that cannot be read or is not a sound project
/// (the reader's message and reason on standard error), 2 bad arguments.
int RunProjectCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace tamselgp::cli
