/*
 * Runs the chips command: with no arguments it writes the whole chip table as CSV to out, with
 * exactly "--part NAME" only that part's lines once the table is known to hold it, and anything
 * else is a usage error.
 */
#include "chips_command.h"

#include "chip/chip_csv.h"
#include "chip/chip_table.h"
#include "exit_codes.h"

namespace tamselgp::cli {

int RunChipsCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    chip::WriteChipCsv(out);
    return kExitOk;
  }
  if (args.size() == 2 && args[0] == "--part") {
    const std::string_view part = args[1];
    // An unknown part writes nothing to out and exits 1 rather than printing an empty CSV.
    if (chip::FindChipEntries(part).empty()) {
      err << "tamselgp-cli chips: unknown part number '" << part << "' (not in the chip table)\n";
      return kExitFailure;
    }
    chip::WriteChipCsvForPart(out, part);
    return kExitOk;
  }
  err << "usage: tamselgp-cli chips [--part NAME]\n";
  return kExitUsage;
}

}  // namespace tamselgp::cli
