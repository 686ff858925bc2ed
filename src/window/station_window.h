#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/image_operations.h"
#include "app/settings_source.h"
#include "app/station.h"
#include "app/station_observer.h"
#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "chip/chip_table.h"
#include "model/program_settings.h"
#include "window/dialogs/bin_offset_dialog.h"
#include "window/dialogs/chip_config_dialog.h"
#include "window/dialogs/chip_select_dialog.h"
#include "window/dialogs/log_config_dialog.h"
#include "window/window_model.h"

namespace tamselgp::window {

/// The main window's controller: a front-end of the station core. It keeps the window model in step with
/// the core (as an observer of it), reads the settings controls for the core before each command (as its
/// settings source), and runs the handlers named after the window's controls, which ask the operator for
/// files and dialogs and then call the core's entry points. It holds no state of the station's own.
class StationWindow final : private app::StationObserver, private app::SettingsSource, private WindowModelListener {
 public:
  /// Observes `core` and is its settings source until destroyed; `core` must outlive it.
  explicit StationWindow(app::Station& core);
  ~StationWindow() override;
  StationWindow(const StationWindow&) = delete;
  StationWindow& operator=(const StationWindow&) = delete;

  app::Station& Core() { return core_; }
  const app::Station& Core() const { return core_; }
  WindowModel& Window() { return window_; }
  const WindowModel& Window() const { return window_; }
  ChipSelectDialog& ChipSelect() { return chipSelect_; }
  ChipConfigDialog& ChipConfig() { return chipConfig_; }
  LogConfigDialog& LogConfig() { return logConfig_; }        // TLogCfgForm
  BinOffsetDialog& OffsetDialog() { return offsetDialog_; }  // TFormOfsAddr

  /// The start-up sequence, run when the window is first shown; later calls do nothing.
  void FormShow(const app::StartupContext& context) { core_.Start(context); }
  /// The shutdown, run when the window closes whatever the cause.
  void FormClose() { core_.Shutdown(); }

  /// The operator activated a button, menu item or check box. False when the control runs no
  /// handler in this build.
  bool Activate(ControlId id);
  /// A key the window previews: Space and Enter run the Auto command (the key is not consumed).
  void FormKeyPress(char key);

  void SpdBtnExitClick() { core_.Exit(); }
  void About1Click();
  void ConfigLogFile1Click();
  void ClearInformation1Click() { core_.ClearLog(); }
  void CheckBoxSNClick();
  void CheckBoxCtrlClick();

  // The chip controls (chip_handlers.cpp).
  void DevButtonClick();
  /// What the chip list button does after the chip dialog's OK: the chip the dialog chose becomes the
  /// station's.
  void UseSelectedChip();
  /// Selects the first chip table entry of that part number as the chip dialog's OK would, then makes it
  /// the station's chip as the chip list button does; false, and nothing changed, when the table has no
  /// such part.
  bool SelectChip(const std::string& part);
  /// The same for one chip table entry by its position; false when the table has no such entry.
  bool SelectChipEntry(chip::ChipEntryPosition entry);
  void RadioGroupPIFClick();
  void ButtonCfgClick();

  // Loading and saving the images (load_commands.cpp, save_commands.cpp). Each command asks the operator
  // for a file (and, for a binary main file, the offset dialog), then the core loads or saves it.
  void SpdBtnOpenClick();  // first load: blank images, then one main file
  void SpdBtnLodMoreClick();
  void LoadDataFlashFile1Click();
  void LoadBootFlash1Click();  // despite its name: loads the extended flash
  // Nothing happens before an object file or project is loaded.
  void SaveFile1Click();  // the main flash
  void SaveDataFlashtoFile1Click();
  void SavBootFlash1Click();  // despite its name: saves the extended flash

  // Projects (project_handlers.cpp).
  /// Asks for a project file and opens it.
  void LoadProjectFile1Click();
  /// The guards (chip chosen, object loaded), the save dialog, the settings, then the core's save.
  void SavetoProject1Click();

  /// The programmer search button: the channels reset, the port list read again, the units searched.
  void BitBtnFindDevClick() { core_.Rescan(); }

  /// Reads the settings controls into `settings` (settings_controls.cpp); false, after the integer error
  /// box, when a serial edit holds no number (the fields read before it keep their new values).
  bool CollectSettings(model::ProgramSettings& settings);
  /// Reads the settings controls into the core's settings: the core reads them so before each command.
  bool CollectSettings() { return core_.ReadSettings(); }
  /// Writes the core's settings back into the settings controls: CollectSettings' inverse.
  void ApplySettings();

 private:
  // What the core tells the window (StationObserver).
  void LogLineAdded(const std::string& line) override { window_.ShowLogChange(&line); }
  void LogCleared() override { window_.ShowLogChange(nullptr); }
  void HexViewShown(app::HexViewId id, const image::HexViewWindow& view) override { window_.ShowHexView(id, view); }
  void HexViewRowsChanged(app::HexViewId id, std::size_t first, std::size_t last) override {
    window_.RedrawHexViewRows(id, first, last);
  }
  void StatusTextChanged(app::StatusField field, const std::string& text) override;
  void ObjectFileLoaded(const std::string& path) override;
  void ObjectNamed() override;
  void AreasTicked(const app::AreaTicks& ticks) override;
  void VerifySumChosen(bool crc) override { window_.SetChecked(ControlId::ChkBoxCrcEN, crc); }
  void ChipChanged() override;
  void SettingsRestored() override { ApplySettings(); }
  void SerialNumberStepped() override;
  void PortListChanged() override;
  void SearchTextChanged(const std::string& text) override { window_.SetText(ControlId::InfoPanel, text); }
  void GaugesInUseChanged() override;
  void GaugeChanged(int channel) override { window_.ShowGauge(channel, core_.Channel(channel).GaugeShown); }
  void StartupBegan() override;
  void CommandLineRunBegan() override;
  void CloseRequested() override { window_.RequestClose(); }

  // The settings source: the controls, read before each command.
  bool ReadSettings(model::ProgramSettings& settings) override { return CollectSettings(settings); }

  // The operator's changes the core follows (WindowModelListener).
  void OnControlChanged(ControlId id) override;

  std::optional<std::string> ChooseObjectFile();
  /// The offset dialog's value for a binary file; nothing, and no dialog, for a record file.
  std::optional<std::uint32_t> AskBinOffset(const std::string& path);
  void ChooseFileAndSave(app::Area area);

  /// The chip tabs as a new chip from the chip list finds them, before the chip change shows its areas.
  void ResetChipTabs();

  app::Station& core_;
  WindowModel window_;
  // The dialogs edit copies of the core's chip, configuration and settings; the core takes the result.
  chip::ChipDescriptor chipDraft_;
  chip::ChipConfigBlock configDraft_;
  model::ProgramSettings settingsDraft_;
  ChipSelectDialog chipSelect_;
  ChipConfigDialog chipConfig_;
  LogConfigDialog logConfig_;
  BinOffsetDialog offsetDialog_;
  int saveFilterIndex_{1};
};

}  // namespace tamselgp::window
