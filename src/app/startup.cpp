// The start-up sequence of the main window, step by step in the order it runs.
#include <system_error>

#include "app/station.h"
#include "fileio/utf8_path.h"
#include "fileio/writable_folder.h"
#include "log/log_config_file.h"
#include "text/ascii_text.h"

namespace tamselgp::app {
namespace {

/// A second argument "OFF", in any letter case, selects download-only mode; further arguments are ignored.
bool IsDownloadOnly(const std::vector<std::string>& arguments) {
  return arguments.size() >= 2 && text::UpperAscii(arguments[1]) == "OFF";
}

}  // namespace

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != std::filesystem::path::preferred_separator) {
    folder += std::filesystem::path::preferred_separator;
  }
  return folder;
}

void Station::Start(const StartupContext& context) {
  if (shown_) return;
  shown_ = true;
  // The mode is known from the first step on, so that even the boxes of start-up reach the pane of an
  // unattended run, and a download-only run shows none; the command line itself is taken in its own step below.
  state_.CommandLineMode = !context.arguments.empty();
  state_.DownloadOnlyMode = IsDownloadOnly(context.arguments);
  prompter_.SetUnattended(state_.DownloadOnlyMode);
  state_.AppDir = WithTrailingSeparator(context.appDir);
  state_.DataDir = WithTrailingSeparator(context.dataDir.empty() ? context.appDir : context.dataDir);
  recorder_.UseFile(log::ProductionRecordPath(state_.DataDir));
  ports_.random.SeedFromClock();
  Notify(&StationObserver::StartupBegan);
  const std::string staleResult = DeleteStaleResultFile();
  LoadLogConfig();
  if (!ResultFileReady(staleResult)) return;
  InitLinkState();
  state_.MainFileSum = 0;
  state_.DataFileSum = 0;
  LoadPortList();
  Notify(&StationObserver::GaugesInUseChanged);
  Greet();
  const std::filesystem::path workingDir =
      context.workingDir.empty() ? std::filesystem::current_path() : context.workingDir;
  if (!CheckFirmwareFile(workingDir) && state_.DownloadOnlyMode) {
    return EndDownloadOnlyRun(DownloadOnlyExit::FirmwareMissing,
                              "the unit firmware file \"Kelvane.FWR\" is not in the current folder \"" +
                                  fileio::Utf8Text(workingDir) + "\"; no unit was touched");
  }
  if (!HandleCommandLine(context.arguments) && state_.DownloadOnlyMode) {
    return EndDownloadOnlyRun(
        DownloadOnlyExit::ProjectError,
        "the project \"" + state_.CommandLineProject + "\" is missing or cannot be read; no unit was touched");
  }
  state_.ScanPending = true;
  ArmSearchTimer(true);
}

bool Station::ResultFileReady(const std::string& staleResult) {
  if (!staleResult.empty()) {
    AppendInfo("The result file of an earlier run is still there: " + staleResult + ".");
    // A supervisor would take it for this run's: a download-only run stops before any unit is touched.
    if (state_.DownloadOnlyMode) {
      EndDownloadOnlyRun(DownloadOnlyExit::FileError,
                         "the result file of an earlier run cannot be deleted; no unit was touched");
      return false;
    }
  }
  // Where the result file cannot go (a folder the user may not write), no unit takes a download that
  // the run could never vouch for.
  if (state_.DownloadOnlyMode && !fileio::CanCreateFilesIn(fileio::PathFromUtf8(state_.DataDir))) {
    EndDownloadOnlyRun(DownloadOnlyExit::FileError, "the result file could not be written: the folder \"" +
                                                        state_.DataDir + "\" takes no new file; no unit was touched");
    return false;
  }
  return true;
}

std::string Station::DeleteStaleResultFile() {
  // A supervising process must never find the result of an earlier run.
  const std::filesystem::path file = fileio::PathFromUtf8(state_.DataDir) / kResultFileName;
  std::error_code error;
  if (std::filesystem::remove(file, error) || !error) return {};
  // A file that was not there is no failure; one that stays (a folder the user may not write, a file
  // another program holds, a folder in its place) is.
  std::error_code statusError;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, statusError))) return {};
  return "cannot delete '" + fileio::Utf8Text(file) + "': " + error.message();
}

void Station::InitLinkState() {
  settings_.ProgramDataFlash = false;
  settings_.OnlineSerial = false;
  settings_.InterfaceFlags = 0;
  settings_.PowerFlags = 0;
  settings_.AreaFlags = 0;
  settings_.AreaSummary = 0;
  settings_.ClockIndex = 2;
  state_.ObjectLoaded = false;
  state_.ChipSelected = false;
  chip::SetChipStartValues(chip_);
  chip::ClearChipConfig(config_);
  image::ClearImages(images_);
  settings_.ProgramExtFlash = false;
  state_.ProgrammerCount = 8;
  engine_.ResetAllChannels();
}

void Station::Greet() {
  AppendInfo("Hello TamselStudio User!------" + ports_.clock.ShortDate() + "," + ports_.clock.LongTime());
}

bool Station::CheckFirmwareFile(const std::filesystem::path& workingDir) {
  // The firmware file is looked for in the current folder, not beside the program.
  std::error_code error;
  const std::filesystem::path file = workingDir / kFirmwareFileName;
  if (std::filesystem::exists(file, error)) {
    // A wrong tag or sum is not reported; a file outside the layout's bounds is, in one line.
    const link::FirmwareCheck check = link::LoadFirmwareFile(file, *firmware_);
    if (!check.refusal.empty()) AppendInfo(check.refusal);
    return true;
  }
  firmware_->Ready = false;
  AppendInfo("File of \"Kelvane.FWR\" is not Found!");
  prompter_.ShowMessage("文件\"Kelvane.FWR\"没有找到，请确认！", platform::MessageKind::Plain);
  return false;
}

bool Station::HandleCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    state_.CommandLineMode = false;
    return true;
  }
  engine_.ResetDownloadOkCount();
  state_.CommandLineMode = true;
  state_.DownloadOnlyMode = IsDownloadOnly(arguments);
  state_.CommandLineProject = arguments[0];
  Notify(&StationObserver::CommandLineRunBegan);
  std::error_code error;
  if (std::filesystem::exists(fileio::PathFromUtf8(state_.CommandLineProject), error)) {
    return OpenProject(state_.CommandLineProject);
  }
  AppendInfo("File of \"" + state_.CommandLineProject + "\" is not Found!");
  return false;
}

}  // namespace tamselgp::app
