// tamselgp-cli: headless tools on the station's libraries and, for `run`, its core. Commands
// (command_line.cpp declares them, each with its --help):
//   chips [--part NAME]   the chip table with each entry's flash sizes and windows, as CSV
//   checksum ...          object files loaded as the window loads them, and the checksum lines
//   convert ...           object files loaded, and one image area saved as binary, HEX or S-records
//   project info FILE     what a project file holds, as opening it would restore it
//   project make ...      object files loaded as the window loads them, saved as a project
//   firmware ...          a programmer firmware file packed from an image, or checked as start-up checks it
//   record summary FILE   a production record counted per unit and outcome
//   run PROJECT ...       an unattended production run on the units, without a window
// Exit codes: exit_codes.h.
#include <cstdio>
#include <iostream>

#include "command_line.h"
#include "exit_codes.h"
#include "platform/utf8_command_line.h"

namespace {

// Output that never reached its destination (a full disk, a closed stream) fails the command, whatever
// it was: a script must not take a cut-short listing for a whole one.
int CheckedStandardOutput(int status) {
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (written) return status;
  std::cerr << "tamselgp-cli: cannot write standard output\n";
  return tamselgp::cli::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  // File names are UTF-8 text from here on, whatever the platform's narrow encoding.
  tamselgp::platform::Utf8Arguments arguments(argc, argv);
  tamselgp::platform::ShowUtf8OnConsole();
  return CheckedStandardOutput(
      tamselgp::cli::RunCommandLine(arguments.Count(), arguments.Values(), std::cout, std::cerr));
}
