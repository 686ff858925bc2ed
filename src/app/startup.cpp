// The start-up sequence of the main window, step by step in the order it runs.
#include <system_error>

#include "app/gauge_layout.h"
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

void Station::FormShow(const StartupContext& context) {
  if (shown_) return;
  shown_ = true;
  // The mode is known from the first step on, so that even the boxes of start-up reach the pane of an
  // unattended run, and a download-only run shows none; the command line itself is taken in its own step below.
  State.CommandLineMode = !context.arguments.empty();
  State.DownloadOnlyMode = IsDownloadOnly(context.arguments);
  prompter_.SetUnattended(State.DownloadOnlyMode);
  State.AppDir = WithTrailingSeparator(context.appDir);
  State.DataDir = WithTrailingSeparator(context.dataDir.empty() ? context.appDir : context.dataDir);
  recorder_.UseFile(log::ProductionRecordPath(State.DataDir));
  ports_.random.SeedFromClock();
  PrepareWindow();
  const std::string staleResult = DeleteStaleResultFile();
  log::LoadLogConfig(LogConfigFile(), LogConfig);
  if (!ResultFileReady(staleResult)) return;
  InitLinkState();
  State.MainFileSum = 0;
  State.DataFileSum = 0;
  LoadPortList();
  LayoutGauges();
  Greet();
  const std::filesystem::path workingDir =
      context.workingDir.empty() ? std::filesystem::current_path() : context.workingDir;
  if (!CheckFirmwareFile(workingDir) && State.DownloadOnlyMode) {
    return EndDownloadOnlyRun(DownloadOnlyExit::FirmwareMissing,
                              "the unit firmware file \"Kelvane.FWR\" is not in the current folder \"" +
                                  fileio::Utf8Text(workingDir) + "\"; no unit was touched");
  }
  if (!HandleCommandLine(context.arguments) && State.DownloadOnlyMode) {
    return EndDownloadOnlyRun(
        DownloadOnlyExit::ProjectError,
        "the project \"" + State.CommandLineProject + "\" is missing or cannot be read; no unit was touched");
  }
  State.ScanPending = true;
  Window.SetTimer2Enabled(true);
}

bool Station::ResultFileReady(const std::string& staleResult) {
  if (!staleResult.empty()) {
    AppendInfo("The result file of an earlier run is still there: " + staleResult + ".");
    // A supervisor would take it for this run's: a download-only run stops before any unit is touched.
    if (State.DownloadOnlyMode) {
      EndDownloadOnlyRun(DownloadOnlyExit::FileError,
                         "the result file of an earlier run cannot be deleted; no unit was touched");
      return false;
    }
  }
  // Where the result file cannot go (a folder the user may not write), no unit takes a download that
  // the run could never vouch for.
  if (State.DownloadOnlyMode && !fileio::CanCreateFilesIn(fileio::PathFromUtf8(State.DataDir))) {
    EndDownloadOnlyRun(DownloadOnlyExit::FileError, "the result file could not be written: the folder \"" +
                                                        State.DataDir + "\" takes no new file; no unit was touched");
    return false;
  }
  return true;
}

void Station::PrepareWindow() {
  Window.SetVisible(ControlId::TabDataFlash, false);
  Window.SetItemIndex(ControlId::PageControlPrg, 3);  // "信号输出控制"
  Window.SetItemIndex(ControlId::ViewPage, 0);        // "Chip Setting"
}

std::string Station::DeleteStaleResultFile() {
  // A supervising process must never find the result of an earlier run.
  const std::filesystem::path file = fileio::PathFromUtf8(State.DataDir) / kResultFileName;
  std::error_code error;
  if (std::filesystem::remove(file, error) || !error) return {};
  // A file that was not there is no failure; one that stays (a folder the user may not write, a file
  // another program holds, a folder in its place) is.
  std::error_code statusError;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, statusError))) return {};
  return "cannot delete '" + fileio::Utf8Text(file) + "': " + error.message();
}

void Station::InitLinkState() {
  Settings.ProgramDataFlash = false;
  Settings.OnlineSerial = false;
  Settings.InterfaceFlags = 0;
  Settings.PowerFlags = 0;
  Settings.AreaFlags = 0;
  Settings.AreaSummary = 0;
  Settings.ClockIndex = 2;
  State.ObjectLoaded = false;
  State.ChipSelected = false;
  chip::SetChipStartValues(Chip);
  chip::ClearChipConfig(Config);
  image::ClearImages(Images);
  Settings.ProgramExtFlash = false;
  State.ProgrammerCount = 8;
  engine_.ResetAllChannels();
}

void Station::LayoutGauges() {
  const GaugeLayout layout = app::LayoutGauges(State.ProgrammerCount);
  Window.SetGaugeLayout(layout.shown, layout.tops, layout.infoMemoHeight);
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
    const link::FirmwareCheck check = link::LoadFirmwareFile(file, Firmware());
    if (!check.refusal.empty()) AppendInfo(check.refusal);
    return true;
  }
  Firmware().Ready = false;
  AppendInfo("File of \"Kelvane.FWR\" is not Found!");
  prompter_.ShowMessage("文件\"Kelvane.FWR\"没有找到，请确认！", platform::MessageKind::Plain);
  return false;
}

bool Station::HandleCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    State.CommandLineMode = false;
    return true;
  }
  engine_.ResetDownloadOkCount();
  State.CommandLineMode = true;
  State.DownloadOnlyMode = IsDownloadOnly(arguments);
  State.CommandLineProject = arguments[0];
  for (ControlId button : CommandLineHiddenButtons()) Window.SetVisible(button, false);
  std::error_code error;
  if (std::filesystem::exists(fileio::PathFromUtf8(State.CommandLineProject), error)) {
    return OpenProject(State.CommandLineProject);
  }
  AppendInfo("File of \"" + State.CommandLineProject + "\" is not Found!");
  return false;
}

}  // namespace tamselgp::app
