// run: an unattended production run without a window, for a line controller's scripts.
#include "run_command.h"

#include <QCoreApplication>
#include <QDir>

#include "exit_codes.h"
#include "fileio/utf8_path.h"
#include "production_run.h"
#include "project_command.h"
#include "run_report.h"

namespace tamselgp::cli {
namespace {

/// The shell's code for a process ended by the signal: 129 for SIGHUP, 130 for SIGINT, 143 for SIGTERM.
constexpr int ExitForSignal(int signal) {
  return 128 + signal;
}

void PrintResults(std::ostream& out, const RunReport& report) {
  for (const UnitResult& unit : report.units) {
    out << "unit " << unit.unit << " (" << unit.port << "): " << unit.outcome;
    if (!unit.failure.empty()) out << ": " << unit.failure;
    out << '\n';
  }
}

int RunWithApplication(const RunOptions& options, std::ostream& out, std::ostream& err) {
  static int argc = 1;
  static char name[] = "tamselgp-cli";
  static char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  const std::string appDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
  ProductionRun run(options, appDir, out);
  const RunEnd end = run.Run();
  if (end == RunEnd::NoPorts) {
    err << "tamselgp-cli run: no port to find units on: give --ports, or put \"ConfigKvd.ini\" beside the program\n";
    return kExitFailure;
  }
  if (end == RunEnd::ProjectUnreadable) {
    err << "tamselgp-cli run: '" << options.project << "' could not be opened; nothing was sent\n";
    return kExitFailure;
  }
  const RunReport report = run.Report();
  PrintResults(out, report);
  int status = EveryUnitPassed(report) ? kExitOk : kExitLineErrors;
  if (end == RunEnd::Interrupted) status = ExitForSignal(run.Signal());
  if (end == RunEnd::ProjectLost) {
    err << "tamselgp-cli run: '" << options.project << "' could not be read when the download began\n";
    status = kExitFailure;
  }
  // A unit's outcome that the production record does not hold is a file the run failed to write.
  for (const UnitResult& unit : report.units) {
    if (unit.recordError.empty()) continue;
    err << "tamselgp-cli run: unit " << unit.unit
        << ": the production record line was not written: " << unit.recordError << '\n';
    status = kExitFailure;
  }
  std::string error;
  if (!options.reportPath.empty() && !WriteRunReport(fileio::PathFromUtf8(options.reportPath), report, error)) {
    err << "tamselgp-cli run: " << error << '\n';
    status = kExitFailure;
  }
  return status;
}

}  // namespace

int RunRunCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const std::optional<RunOptions> options = ParseRunOptions(args, err);
  if (!options) return kExitUsage;
  // The reader's own message, before the station starts: an unsound project sends nothing.
  if (!ReadSoundProject(options->project, "run", err)) return kExitFailure;
  return RunWithApplication(*options, out, err);
}

}  // namespace tamselgp::cli
