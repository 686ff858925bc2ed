// tamselgp-cli: headless tools on the station core. Subcommands:
//   chips [--part NAME]   the chip table with each entry's flash sizes and windows, as CSV
//   checksum ...          object files loaded as the window loads them, and the checksum lines
//   convert ...           object files loaded, and one image area saved as binary, HEX or S-records
//   project info FILE     what a project file holds, as opening it would restore it
//   project make ...      object files loaded as the window loads them, saved as a project
//   firmware ...          a programmer firmware file packed from an image, or checked as start-up checks it
//   record summary FILE   a production record counted per unit and outcome
//   run PROJECT ...       an unattended production run on the units, without a window
// Exit codes: exit_codes.h.
#include <array>
#include <cstdio>
#include <iostream>
#include <span>
#include <string_view>
#include <vector>

#include "chips_command.h"
#include "exit_codes.h"
#include "firmware_tool.h"
#include "image_commands.h"
#include "project_command.h"
#include "record_command.h"
#include "run_command.h"

namespace {

using tamselgp::cli::kExitFailure;
using tamselgp::cli::kExitUsage;

struct Subcommand {
  std::string_view name;
  int (*run)(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
};

constexpr std::array<Subcommand, 7> kSubcommands{{
    {"chips", tamselgp::cli::RunChipsCommand},
    {"checksum", tamselgp::cli::RunChecksumCommand},
    {"convert", tamselgp::cli::RunConvertCommand},
    {"project", tamselgp::cli::RunProjectCommand},
    {"firmware", tamselgp::cli::RunFirmwareCommand},
    {"record", tamselgp::cli::RunRecordCommand},
    {"run", tamselgp::cli::RunRunCommand},
}};

void PrintUsage(std::ostream& err) {
  err << "usage: tamselgp-cli <command> [arguments]\n"
         "commands:\n"
         "  chips [--part NAME]   print the chip table as CSV (sizes and address windows per part)\n"
         "  checksum --chip PART [--offset N] [--no-crc] FILE [--more FILE]... [--data FILE] [--ext FILE]\n"
         "                        load object files as the window does and print the file and checksum lines\n"
         "  convert --chip PART [--area main|data|ext] [--offset N] IN... -o OUT.bin|.hex|.mot\n"
         "                        load object files and save one area as binary, Intel HEX or S-records\n"
         "  project info FILE.PQX print what the project holds (chip, areas, settings, checksums); 1 unless sound\n"
         "  project make --chip PART FILE [--more FILE]... [--data FILE] [--ext FILE] -o OUT.PQX\n"
         "                        load the files as the window does and save them as a project\n"
         "  firmware pack IMAGE -o FILE\n"
         "                        write a programmer firmware file (Kelvane.FWR) from a firmware image\n"
         "  firmware info FILE    check a firmware file as the station's start-up does; 0 only when accepted\n"
         "  record summary FILE   count the lines of a production record per unit and outcome, as CSV\n"
         "  run PROJECT.PQX [--ports P1,P2,...] (--download | --auto) [--report FILE.json] [--find-timeout S]\n"
         "                        download the project to the units, or program their chips (Auto), unattended\n"
         "exit codes: 0 done, 1 failure, 2 usage error, 3 bad lines or (run) units that did not pass,\n"
         "  130/143 run ended by SIGINT/SIGTERM\n";
}

// Output that never reached its destination (a full disk, a closed stream) fails the command, whatever
// it was: a script must not take a cut-short listing for a whole one.
int CheckedStandardOutput(int status) {
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (written) return status;
  std::cerr << "tamselgp-cli: cannot write standard output\n";
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.empty()) {
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  for (const Subcommand& subcommand : kSubcommands) {
    if (subcommand.name == args.front()) {
      return CheckedStandardOutput(
          subcommand.run(std::span<const std::string_view>(args).subspan(1), std::cout, std::cerr));
    }
  }
  std::cerr << "tamselgp-cli: unknown command '" << args.front() << "'\n";
  PrintUsage(std::cerr);
  return kExitUsage;
}
