#pragma once

#include <ostream>

namespace tamselgp::cli {

/// tamselgp-cli's command line, read by CLI11: every command and subcommand with its options and its
/// --help, and --version. The command runs with its arguments as CLI11 read them (in command-line order,
/// "--chip=X" as "--chip X"), and checks them itself, so that its usage messages and exit codes stay what
/// README's table says. Returns the exit code; --help and --version print on `out` and return 0, a usage
/// error prints on `err` and returns 2.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace tamselgp::cli
