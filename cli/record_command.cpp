// record summary: how the units of a line have fared, from the production record the station and the
// command-line run append to.
#include "record_command.h"

#include <string>

#include "exit_codes.h"
#include "fileio/utf8_path.h"
#include "log/record_summary.h"

namespace tamselgp::cli {
namespace {

void PrintCounts(std::ostream& out, const log::RecordSummary& summary) {
  out << "unit";
  for (std::string_view outcome : log::kRecordOutcomes) out << ',' << outcome;
  out << '\n';
  std::array<std::size_t, log::kRecordOutcomes.size()> totals{};
  for (std::size_t unit = 0; unit < summary.counts.size(); ++unit) {
    const auto& counts = summary.counts[unit];
    std::size_t lines = 0;
    for (std::size_t count : counts) lines += count;
    if (lines == 0) continue;  // a unit without lines is left out
    out << unit + 1;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      out << ',' << counts[i];
      totals[i] += counts[i];
    }
    out << '\n';
  }
  out << "total";
  for (std::size_t total : totals) out << ',' << total;
  out << '\n';
}

}  // namespace

int RunRecordCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2 || args[0] != "summary") {
    err << "usage: tamselgp-cli record summary FILE\n";
    return kExitUsage;
  }
  const std::string path(args[1]);
  std::string error;
  const std::optional<log::RecordSummary> summary = log::SummarizeRecordFile(fileio::PathFromUtf8(path), &error);
  if (!summary) {
    err << "tamselgp-cli record: cannot read '" << path << "': " << error << '\n';
    return kExitFailure;
  }
  PrintCounts(out, *summary);
  if (summary->badLines == 0) return kExitOk;
  for (const std::string& note : summary->badLineNotes) err << "tamselgp-cli record: '" << path << "' " << note << '\n';
  err << "tamselgp-cli record: '" << path << "': " << summary->badLines << " bad line"
      << (summary->badLines == 1 ? "" : "s") << " not counted\n";
  return kExitLineErrors;
}

}  // namespace tamselgp::cli
