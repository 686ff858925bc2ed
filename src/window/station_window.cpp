/*
 * Connects the window controller to the core and dispatches control activations. The constructor
 * registers it as the core's observer and settings source and as the window model's listener, and
 * the destructor undoes them in reverse order. Activate looks a control up first among handler
 * methods, then among core operations. The observer callbacks copy the core's state into the
 * window model's controls, and OnControlChanged passes the CRC box choice back to the core.
 */
#include "window/station_window.h"

#include <map>

#include "log/log_config_file.h"
#include "text/hex_text.h"
#include "window/gauge_layout.h"

namespace tamselgp::window {

// The three drafts are declared before the dialogs that are given them, so members are built in
// that order and each dialog receives an already-initialised draft copied from the core.
StationWindow::StationWindow(app::Station& core)
    : core_(core),
      chipDraft_(core.Chip()),
      configDraft_(core.Config()),
      settingsDraft_(core.Settings()),
      chipConfig_(configDraft_, chipDraft_, settingsDraft_, core.Prompter()),
      logConfig_(core.Prompter()),
      offsetDialog_(chipDraft_, core.Prompter()) {
  // Registration happens in the body, after every member is built, so callbacks can only arrive
  // once the window is complete.
  core_.AddObserver(*this);
  core_.UseSettingsSource(this);
  window_.AddListener(this);
}

// Undoes the constructor's registrations in reverse order; the core is left with no settings
// source.
StationWindow::~StationWindow() {
  window_.RemoveListener(this);
  core_.UseSettingsSource(nullptr);
  core_.RemoveObserver(*this);
}

bool StationWindow::Activate(ControlId id) {
  using Handler = void (StationWindow::*)();
  using app::Operation;
  // Both tables are built once, on the first call. Several controls share an entry, usually a
  // button and its menu item; for example, SpdBtnOpen and Execute1 both run SpdBtnOpenClick.
  static const std::map<ControlId, Handler> handlers = {
      {ControlId::SpdBtnExit, &StationWindow::SpdBtnExitClick},
      {ControlId::Exit1, &StationWindow::SpdBtnExitClick},
      {ControlId::About1, &StationWindow::About1Click},
      {ControlId::ConfigLogFile1, &StationWindow::ConfigLogFile1Click},
      {ControlId::ClearInformation1, &StationWindow::ClearInformation1Click},
      {ControlId::CheckBoxSN, &StationWindow::CheckBoxSNClick},
      {ControlId::CheckBoxCtrl, &StationWindow::CheckBoxCtrlClick},
      {ControlId::DevButton, &StationWindow::DevButtonClick},
      {ControlId::RadioGroupPIF, &StationWindow::RadioGroupPIFClick},
      {ControlId::ButtonCfg, &StationWindow::ButtonCfgClick},
      {ControlId::SpdBtnOpen, &StationWindow::SpdBtnOpenClick},
      {ControlId::Execute1, &StationWindow::SpdBtnOpenClick},
      {ControlId::SpdBtnLodMore, &StationWindow::SpdBtnLodMoreClick},
      {ControlId::LoadDataFlashFile1, &StationWindow::LoadDataFlashFile1Click},
      {ControlId::LoadDataFlash1, &StationWindow::LoadDataFlashFile1Click},
      {ControlId::LoadBootFlash1, &StationWindow::LoadBootFlash1Click},
      {ControlId::SaveFile1, &StationWindow::SaveFile1Click},
      {ControlId::SaveDataFlashtoFile1, &StationWindow::SaveDataFlashtoFile1Click},
      {ControlId::SaveDataFlash1, &StationWindow::SaveDataFlashtoFile1Click},
      {ControlId::SavBootFlash1, &StationWindow::SavBootFlash1Click},
      {ControlId::BitBtnFindDev, &StationWindow::BitBtnFindDevClick},
      {ControlId::SpdBtnOpnPrj, &StationWindow::LoadProjectFile1Click},
      {ControlId::OpenProjectFile1, &StationWindow::LoadProjectFile1Click},
      {ControlId::SaveAsProjectFile1, &StationWindow::SavetoProject1Click},
  };
  // The operation buttons and menu items run the core's operations as they are.
  static const std::map<ControlId, Operation> operations = {
      {ControlId::SpdBtnDownLoad, Operation::Download},
      {ControlId::Downloading1, Operation::Download},
      {ControlId::SpdBtnAuto, Operation::AutoProgram},
      {ControlId::AutoProgram1, Operation::AutoProgram},
      {ControlId::SpdBtnBlankChk, Operation::BlankCheck},
      {ControlId::ChipBlankCheck1, Operation::BlankCheck},
      {ControlId::SpdBtnErase, Operation::Erase},
      {ControlId::ChipErase1, Operation::Erase},
      {ControlId::SpdBtnProg, Operation::Program},
      {ControlId::ChipProgram1, Operation::Program},
      {ControlId::SpdBtnVerify, Operation::Verify},
      {ControlId::ChipVerify1, Operation::Verify},
      {ControlId::WriteDataMem1, Operation::ProgramDataFlash},
      {ControlId::DataFlashVerif1, Operation::VerifyDataFlash},
      {ControlId::ExtFlashProgram1, Operation::ProgramExtFlash},
      {ControlId::ExtFlashVerify1, Operation::VerifyExtFlash},
      {ControlId::SpdBtnCfg, Operation::WriteOptions},
      {ControlId::WriteConfigOptionData1, Operation::WriteOptions},
      {ControlId::ReadConfigOptionData1, Operation::ReadOptions},
      {ControlId::ReadMainFlash1, Operation::ReadMainFlash},
      {ControlId::ReadE2xDataMemory1, Operation::ReadDataFlash},
      {ControlId::ReadExtFlash1, Operation::ReadExtFlash},
      {ControlId::ReadChipCheckSum1, Operation::ReadChecksums},
      {ControlId::StartOffLineProgram1, Operation::OffLineStart},
      {ControlId::DoFirmwareUpgrade1, Operation::FirmwareUpgrade},
  };
  // No id appears in both tables, so looking up handlers first decides nothing.
  if (auto handler = handlers.find(id); handler != handlers.end()) {
    (this->*handler->second)();
    return true;
  }
  if (auto operation = operations.find(id); operation != operations.end()) {
    core_.Run(operation->second);
    return true;
  }
  // Returning false tells the caller the control ran nothing.
  return false;
}

void StationWindow::FormKeyPress(char key) {
  // The Auto button is never disabled, so Space and Enter always run it; the key still reaches the
  // focused control.
  if (key == ' ' || key == '\r') core_.Run(app::Operation::AutoProgram);
}

void StationWindow::About1Click() {
  core_.Prompter().ShowDialog(platform::DialogId::About);
}

void StationWindow::ConfigLogFile1Click() {
  // ShowDialog returns once the dialog has closed, so logConfig_ is read only after the operator
  // is done with it.
  core_.Prompter().ShowDialog(platform::DialogId::LogConfig);
  // However the dialog was closed, its configuration is kept for the next run.
  core_.ConfigureLog(logConfig_.Config());
}

// Serial numbering enables or disables its three edits and the online box together. ApplySettings
// also calls this when a restored setting changes the box.
void StationWindow::CheckBoxSNClick() {
  const bool on = window_.Checked(ControlId::CheckBoxSN);
  for (ControlId id : {ControlId::AddrEdit, ControlId::SNEdit, ControlId::GainEdit, ControlId::CheckBoxOnlineSN}) {
    window_.SetEnabled(id, on);
  }
}

// The quantity spin edit is usable only while the limit box is checked.
void StationWindow::CheckBoxCtrlClick() {
  window_.SetEnabled(ControlId::SpinEditNum, window_.Checked(ControlId::CheckBoxCtrl));
}

// The StatusField value serves directly as the status text index.
void StationWindow::StatusTextChanged(app::StatusField field, const std::string& text) {
  window_.SetStatusText(static_cast<int>(field), text);
}

// FileInfoEdit shows the full path, while ProductEdit shows the core's object file name.
void StationWindow::ObjectFileLoaded(const std::string& path) {
  window_.SetText(ControlId::FileInfoEdit, path);
  window_.SetText(ControlId::ProductEdit, core_.State().ObjectFileName);
}

// The name also reaches the FileName status field, through the same path as a status change from
// the core.
void StationWindow::ObjectNamed() {
  window_.SetText(ControlId::ProductEdit, core_.State().ObjectFileName);
  StatusTextChanged(app::StatusField::FileName, core_.State().ObjectFileName);
}

// Each tick is optional, and an empty one leaves its box as the operator set it. For example,
// ticks carrying only eraseData change ChkBoxEpEr alone.
void StationWindow::AreasTicked(const app::AreaTicks& ticks) {
  const std::pair<const std::optional<bool>&, ControlId> boxes[] = {{ticks.eraseData, ControlId::ChkBoxEpEr},
                                                                    {ticks.programData, ControlId::ChkBoxEePg},
                                                                    {ticks.eraseExt, ControlId::ChkBoxErsExF},
                                                                    {ticks.programExt, ControlId::ChkBoxPrgExF}};
  for (const auto& [tick, box] : boxes) {
    if (tick) window_.SetChecked(box, *tick);
  }
}

void StationWindow::SerialNumberStepped() {
  // Shows the core's stepped serial number in the same "0x" plus 8 hex digit form ApplySettings
  // writes.
  window_.SetText(ControlId::SNEdit, "0x" + text::HexText(core_.Settings().SerialNumber, 8));
}

void StationWindow::PortListChanged() {
  window_.SetItems(ControlId::ComboBoxCOM, core_.PortList());
  window_.SetText(ControlId::ComboBoxCOM, core_.PortListText());
}

void StationWindow::GaugesInUseChanged() {
  // For example, 6 programmers give 8 gauges at tops 326 to 466 and an info pane 289 pixels high.
  const GaugeLayout layout = LayoutGauges(core_.State().ProgrammerCount);
  window_.SetGaugeLayout(layout.shown, layout.tops, layout.infoMemoHeight);
}

// Hides the data flash tab and selects fixed pages before the log dialog is filled from the core's
// log configuration file.
void StationWindow::StartupBegan() {
  window_.SetVisible(ControlId::TabDataFlash, false);
  window_.SetItemIndex(ControlId::PageControlPrg, 3);  // "信号输出控制"
  window_.SetItemIndex(ControlId::ViewPage, 0);        // "Chip Setting"
  // The dialog shows the configuration the station reads now.
  log::LoadLogConfig(core_.LogConfigFile(), logConfig_);
}

void StationWindow::CommandLineRunBegan() {
  // A command-line run hides each button listed by CommandLineHiddenButtons.
  for (ControlId button : CommandLineHiddenButtons()) window_.SetVisible(button, false);
}

void StationWindow::OnControlChanged(ControlId id) {
  // The "Use CRC Sum" box chooses the sums the core computes from now on.
  if (id == ControlId::ChkBoxCrcEN) {
    // Checked selects CRC-32, unchecked the 32-bit sum. VerifySumChosen writes the core's choice
    // back into this same box.
    core_.ChooseVerifySum(window_.Checked(id) ? image::VerifySumKind::Crc32 : image::VerifySumKind::Sum32);
  }
}

}  // namespace tamselgp::window
