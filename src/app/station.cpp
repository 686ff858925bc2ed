#include "app/station.h"

#include <map>

#include "fileio/utf8_path.h"
#include "log/log_config_file.h"
#include "log/log_writer.h"

namespace tamselgp::app {

Station::Station(StationPorts ports)
    : prompter_(ports.prompter,
                [this](const std::string& text) {
                  if (State.CommandLineMode) AppendInfo(text);
                }),
      Window(ports.clock),
      ChipConfig(Config, Chip, Settings, prompter_),
      LogConfig(prompter_),
      OffsetDialog(Chip, prompter_),
      ports_(ports),
      firmware_(std::make_unique<link::FirmwareImage>()),
      reporter_(Window),
      sources_{Chip, Config, Settings, Images, Sums, ports.random, 0, 0, 0, {}, 0},
      engine_(sources_, Images, reporter_),
      workspace_(State, Settings, Chip, Images, Sums, Window, prompter_),
      recorder_(engine_, {Settings, Sums, [this] { return workspace_.MainSumIsCrc(); }}) {
  for (int i = 0; i < link::kChannelCount; ++i) engine_.AttachPort(i, ports_.serialPorts[i]);
  engine_.UseFirmware(*firmware_);
  // The station (the panel, the search's counts) and the download-only run's account hear of the units
  // before the record does.
  engine_.Unsubscribe(recorder_);
  engine_.Subscribe(*this);
  engine_.Subscribe(latestDownloads_);
  engine_.Subscribe(recorder_);
  recorder_.AddListener(latestDownloads_);
}

void Station::SpdBtnExitClick() {
  engine_.CloseAllPorts();
  Window.RequestClose();
}

void Station::About1Click() {
  prompter_.ShowDialog(platform::DialogId::About);
}

void Station::ConfigLogFile1Click() {
  prompter_.ShowDialog(platform::DialogId::LogConfig);
  // However the dialog was closed, its configuration is kept for the next run.
  LogConfig.FormClose(LogConfigFile());
}

std::filesystem::path Station::LogConfigFile() const {
  return fileio::PathFromUtf8(State.AppDir) / log::kLogConfigFileName;
}

void Station::WriteLog() {
  const log::LogWriteOutcome outcome =
      log::WriteLogFile(LogConfig.Config(), Window.Info().ForLog(), State.DataDir, ports_.clock);
  if (outcome.resaveConfig) LogConfig.FormClose(LogConfigFile());
  if (outcome.message.empty()) return;
  // An unattended run must end: no box waits for an operator who is not there.
  if (State.CommandLineMode) return AppendInfo(outcome.message);
  prompter_.ShowMessage(outcome.message, platform::MessageKind::Error);
}

void Station::ClearInformation1Click() {
  Window.Info().Clear();
}

void Station::CheckBoxSNClick() {
  const bool on = Window.Checked(ControlId::CheckBoxSN);
  for (ControlId id : {ControlId::AddrEdit, ControlId::SNEdit, ControlId::GainEdit, ControlId::CheckBoxOnlineSN}) {
    Window.SetEnabled(id, on);
  }
}

void Station::CheckBoxCtrlClick() {
  Window.SetEnabled(ControlId::SpinEditNum, Window.Checked(ControlId::CheckBoxCtrl));
}

bool Station::Activate(ControlId id) {
  using Handler = void (Station::*)();
  static const std::map<ControlId, Handler> handlers = {
      {ControlId::SpdBtnExit, &Station::SpdBtnExitClick},
      {ControlId::Exit1, &Station::SpdBtnExitClick},
      {ControlId::About1, &Station::About1Click},
      {ControlId::ConfigLogFile1, &Station::ConfigLogFile1Click},
      {ControlId::ClearInformation1, &Station::ClearInformation1Click},
      {ControlId::CheckBoxSN, &Station::CheckBoxSNClick},
      {ControlId::CheckBoxCtrl, &Station::CheckBoxCtrlClick},
      {ControlId::DevButton, &Station::DevButtonClick},
      {ControlId::RadioGroupPIF, &Station::RadioGroupPIFClick},
      {ControlId::ButtonCfg, &Station::ButtonCfgClick},
      {ControlId::SpdBtnOpen, &Station::SpdBtnOpenClick},
      {ControlId::Execute1, &Station::SpdBtnOpenClick},
      {ControlId::SpdBtnLodMore, &Station::SpdBtnLodMoreClick},
      {ControlId::LoadDataFlashFile1, &Station::LoadDataFlashFile1Click},
      {ControlId::LoadDataFlash1, &Station::LoadDataFlashFile1Click},
      {ControlId::LoadBootFlash1, &Station::LoadBootFlash1Click},
      {ControlId::SaveFile1, &Station::SaveFile1Click},
      {ControlId::SaveDataFlashtoFile1, &Station::SaveDataFlashtoFile1Click},
      {ControlId::SaveDataFlash1, &Station::SaveDataFlashtoFile1Click},
      {ControlId::SavBootFlash1, &Station::SavBootFlash1Click},
      {ControlId::BitBtnFindDev, &Station::BitBtnFindDevClick},
      {ControlId::SpdBtnDownLoad, &Station::SpdBtnDownLoadClick},
      {ControlId::Downloading1, &Station::SpdBtnDownLoadClick},
      {ControlId::SpdBtnAuto, &Station::SpdBtnAutoClick},
      {ControlId::AutoProgram1, &Station::SpdBtnAutoClick},
      {ControlId::SpdBtnBlankChk, &Station::SpdBtnBlankChkClick},
      {ControlId::ChipBlankCheck1, &Station::SpdBtnBlankChkClick},
      {ControlId::SpdBtnErase, &Station::SpdBtnEraseClick},
      {ControlId::ChipErase1, &Station::SpdBtnEraseClick},
      {ControlId::SpdBtnProg, &Station::SpdBtnProgClick},
      {ControlId::ChipProgram1, &Station::SpdBtnProgClick},
      {ControlId::SpdBtnVerify, &Station::SpdBtnVerifyClick},
      {ControlId::ChipVerify1, &Station::SpdBtnVerifyClick},
      {ControlId::WriteDataMem1, &Station::WriteDataMem1Click},
      {ControlId::DataFlashVerif1, &Station::DataFlashVerif1Click},
      {ControlId::ExtFlashProgram1, &Station::ExtFlashProgram1Click},
      {ControlId::ExtFlashVerify1, &Station::ExtFlashVerify1Click},
      {ControlId::SpdBtnCfg, &Station::WriteConfigOptionData1Click},
      {ControlId::WriteConfigOptionData1, &Station::WriteConfigOptionData1Click},
      {ControlId::ReadConfigOptionData1, &Station::ReadConfigOptionData1Click},
      {ControlId::ReadMainFlash1, &Station::ReadMainFlash1Click},
      {ControlId::ReadE2xDataMemory1, &Station::ReadE2xDataMemory1Click},
      {ControlId::ReadExtFlash1, &Station::ReadExtFlash1Click},
      {ControlId::ReadChipCheckSum1, &Station::ReadChipCheckSum1Click},
      {ControlId::StartOffLineProgram1, &Station::StartOffLineProgram1Click},
      {ControlId::DoFirmwareUpgrade1, &Station::DoFirmwareUpgrade1Click},
      {ControlId::SpdBtnOpnPrj, &Station::LoadProjectFile1Click},
      {ControlId::OpenProjectFile1, &Station::LoadProjectFile1Click},
      {ControlId::SaveAsProjectFile1, &Station::SavetoProject1Click},
  };
  auto handler = handlers.find(id);
  if (handler == handlers.end()) return false;
  (this->*handler->second)();
  return true;
}

void Station::FormClose() {
  if (closed_) return;
  closed_ = true;
  engine_.ConfirmPendingPasses();
  engine_.CloseAllPorts();
  // Whatever still runs ends here, so that its line, gauge and record line come before the log.
  recorder_.InterruptRunningOperations();
  if (shown_) WriteLog();  // a window never shown has no account to keep
}

}  // namespace tamselgp::app
