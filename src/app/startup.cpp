// The start-up sequence of the main window, step by step in the order it runs.
#include <system_error>

#include "app/gauge_layout.h"
#include "app/station.h"
#include "fileio/utf8_path.h"
#include "log/log_config_file.h"
#include "text/ascii_text.h"

namespace tamselgp::app {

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
  // unattended run; the command line itself is taken in its own step below.
  State.CommandLineMode = !context.arguments.empty();
  State.AppDir = WithTrailingSeparator(context.appDir);
  State.DataDir = WithTrailingSeparator(context.dataDir.empty() ? context.appDir : context.dataDir);
  recorder_.UseFile(log::ProductionRecordPath(State.DataDir));
  ports_.random.SeedFromClock();
  PrepareWindow();
  DeleteStaleResultFile();
  log::LoadLogConfig(LogConfigFile(), LogConfig);
  InitLinkState();
  State.MainFileSum = 0;
  State.DataFileSum = 0;
  LoadPortList();
  LayoutGauges();
  Greet();
  CheckFirmwareFile(context.workingDir.empty() ? std::filesystem::current_path() : context.workingDir);
  HandleCommandLine(context.arguments);
  State.ScanPending = true;
  Window.SetTimer2Enabled(true);
}

void Station::PrepareWindow() {
  Window.SetVisible(ControlId::TabDataFlash, false);
  Window.SetItemIndex(ControlId::PageControlPrg, 3);  // "信号输出控制"
  Window.SetItemIndex(ControlId::ViewPage, 0);        // "Chip Setting"
}

void Station::DeleteStaleResultFile() {
  // A supervising process must never find the result of an earlier run.
  std::error_code ignored;
  std::filesystem::remove(fileio::PathFromUtf8(State.DataDir) / kResultFileName, ignored);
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

void Station::CheckFirmwareFile(const std::filesystem::path& workingDir) {
  // The firmware file is looked for in the current folder, not beside the program.
  std::error_code error;
  const std::filesystem::path file = workingDir / kFirmwareFileName;
  if (std::filesystem::exists(file, error)) {
    // A wrong tag or sum is not reported; a file outside the layout's bounds is, in one line.
    const link::FirmwareCheck check = link::LoadFirmwareFile(file, Firmware());
    if (!check.refusal.empty()) AppendInfo(check.refusal);
    return;
  }
  Firmware().Ready = false;
  AppendInfo("File of \"Kelvane.FWR\" is not Found!");
  prompter_.ShowMessage("文件\"Kelvane.FWR\"没有找到，请确认！", platform::MessageKind::Plain);
}

void Station::HandleCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    State.CommandLineMode = false;
    return;
  }
  engine_.ResetDownloadOkCount();
  State.CommandLineMode = true;
  State.DownloadOnlyMode = arguments.size() >= 2 && text::UpperAscii(arguments[1]) == "OFF";
  State.CommandLineProject = arguments[0];
  for (ControlId button : CommandLineHiddenButtons()) Window.SetVisible(button, false);
  std::error_code error;
  if (std::filesystem::exists(fileio::PathFromUtf8(State.CommandLineProject), error)) {
    OpenProject(State.CommandLineProject);
  } else {
    AppendInfo("File of \"" + State.CommandLineProject + "\" is not Found!");
  }
}

}  // namespace tamselgp::app
