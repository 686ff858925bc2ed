// The main window's chip controls: the chip list button, the chip name field, the interface choice
// and the chip configuration button.
#include "app/station.h"
#include "chip/chip_apply.h"
#include "chip/chip_selection.h"

namespace tamselgp::app {
namespace {

constexpr int kVoltage3V = 0;
constexpr int kVoltage5V = 1;
constexpr int kInterfaceUart2Wire = 0;
constexpr int kInterfaceUart1Wire = 1;

// These controls are shown only for a chip whose DataFlashKB is above zero and hidden for every
// other chip.
constexpr ControlId kDataFlashControls[] = {
    ControlId::ChkBoxEePg,     ControlId::ChkBoxEpEr,         ControlId::TabDataFlash,  ControlId::LoadDataFlash1,
    ControlId::SaveDataFlash1, ControlId::ReadE2xDataMemory1, ControlId::WriteDataMem1, ControlId::DataFlashVerif1};

}  // namespace

void Station::DevButtonClick() {
  if (!ImagesFree()) return;
  // A dialog result other than Ok leaves the chip selection untouched.
  if (prompter_.ShowDialog(platform::DialogId::ChipSelect) != platform::DialogResult::Ok) return;
  UseSelectedChip();
}

void Station::UseSelectedChip() {
  Window.SetVisible(ControlId::TabDataFlash, false);
  Window.SetText(ControlId::TabProgramFlash, "Program Flash");
  ShowChipName(Chip.SelectedChipName);
}

bool Station::SelectChip(const std::string& part) {
  if (!chip::SelectPart(Chip, part)) return false;
  UseSelectedChip();
  return true;
}

bool Station::SelectChipEntry(chip::ChipEntryPosition entry) {
  if (!chip::SelectChipEntry(Chip, entry)) return false;
  UseSelectedChip();
  return true;
}

void Station::ShowChipName(const std::string& name) {
  // The chip change runs only when SetText returns true, so the chip already in the name field
  // runs nothing.
  if (Window.SetText(ControlId::MCUNameEdit, name)) MCUNameEditChange();
}

void Station::MCUNameEditChange() {
  State.ObjectLoaded = false;
  State.ChipSelected = true;
  AppendInfo("Chip of \"" + Chip.SelectedChipName + "\" is Selected!");
  // A 3 V-only chip forces item 0 and locks the voltage group; any other chip unlocks it and keeps
  // the current choice.
  if (Chip.Fixed3V) Window.SetItemIndex(ControlId::RadioGroupVol, kVoltage3V);
  Window.SetEnabled(ControlId::RadioGroupVol, !Chip.Fixed3V);
  ApplyChip();
  const bool hasDataFlash = Chip.DataFlashKB > 0;
  for (ControlId id : kDataFlashControls) Window.SetVisible(id, hasDataFlash);
  chip::ClearChipConfig(Config);
}

void Station::ApplyChip() {
  chip::ApplyChip(Chip, Settings);
  const bool ra = chip::IsRAChip(Chip.SeriesCode);
  // RA series chips are locked to the 2-wire UART item; other chips get 1-wire selected but may
  // change it.
  Window.SetItemIndex(ControlId::RadioGroupPIF, ra ? kInterfaceUart2Wire : kInterfaceUart1Wire);
  Window.SetEnabled(ControlId::RadioGroupPIF, !ra);
  Window.SetText(ControlId::LabelChipInfo, chip::ChipInfoLabelText(Chip));
  AppendInfo(chip::ChipInfoPaneText(Chip));
}

void Station::RadioGroupPIFClick() {
  // Choosing 1-wire UART also moves the voltage to 5 V; choosing 2-wire leaves the voltage as it
  // is.
  if (Window.ItemIndex(ControlId::RadioGroupPIF) == kInterfaceUart1Wire) {
    Window.SetItemIndex(ControlId::RadioGroupVol, kVoltage5V);
  }
}

void Station::ButtonCfgClick() {
  // RA chips get no configuration dialog; the sums are recomputed only when the dialog marked the
  // configuration changed.
  if (chip::IsRAChip(Chip.SeriesCode)) return;
  prompter_.ShowDialog(platform::DialogId::ChipConfig);
  if (Config.ConfigChanged) chip::RecomputeConfigSums(Config);
}

}  // namespace tamselgp::app
