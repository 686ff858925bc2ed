#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace tamselgp::cli {

/// `tamselgp-cli run PROJECT.PQX [--ports P1,P2,...] (--download | --auto) [--report FILE.json]
/// [--find-timeout SECONDS]`: an unattended production run on the station core without a window. Returns
/// the exit code: 0 every configured unit passed; 3 some did not (not found, failed, timed out); 1 the
/// project cannot be read, no port is known, a production record line or the report cannot be written;
/// 2 bad arguments; 129, 130 or 143 when SIGHUP, SIGINT or SIGTERM ended it (the report is written all
/// the same).
int RunRunCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace tamselgp::cli
