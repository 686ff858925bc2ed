// The main window's chip controls: the chip list button, what the chip name field's change shows, the
// interface choice and the chip configuration button.
#include "chip/chip_apply.h"
#include "chip/chip_selection.h"
#include "window/station_window.h"

namespace tamselgp::window {
namespace {

constexpr int kVoltage3V = 0;
constexpr int kVoltage5V = 1;
constexpr int kInterfaceUart2Wire = 0;
constexpr int kInterfaceUart1Wire = 1;

constexpr ControlId kDataFlashControls[] = {
    ControlId::ChkBoxEePg,     ControlId::ChkBoxEpEr,         ControlId::TabDataFlash,  ControlId::LoadDataFlash1,
    ControlId::SaveDataFlash1, ControlId::ReadE2xDataMemory1, ControlId::WriteDataMem1, ControlId::DataFlashVerif1};

}  // namespace

void StationWindow::DevButtonClick() {
  if (!core_.ImagesFree()) return;
  if (core_.Prompter().ShowDialog(platform::DialogId::ChipSelect) != platform::DialogResult::Ok) return;
  UseSelectedChip();
}

void StationWindow::ResetChipTabs() {
  window_.SetVisible(ControlId::TabDataFlash, false);
  window_.SetText(ControlId::TabProgramFlash, "Program Flash");
}

void StationWindow::UseSelectedChip() {
  ResetChipTabs();
  const ChipSelectDialog::Choice& choice = chipSelect_.Chosen();
  core_.UseChipSelection(choice.chipIndex, choice.partNumber, choice.seriesCode);
}

bool StationWindow::SelectChip(const std::string& part) {
  chip::ChipDescriptor probe = core_.Chip();
  if (!chip::SelectPart(probe, part)) return false;
  ResetChipTabs();
  return core_.SelectChip(part);
}

bool StationWindow::SelectChipEntry(chip::ChipEntryPosition entry) {
  chip::ChipDescriptor probe = core_.Chip();
  if (!chip::SelectChipEntry(probe, entry)) return false;
  ResetChipTabs();
  return core_.SelectChipEntry(entry);
}

void StationWindow::ChipChanged() {
  const chip::ChipDescriptor& chip = core_.Chip();
  window_.SetText(ControlId::MCUNameEdit, chip.SelectedChipName);
  // The voltage rule: a chip that runs at 3 V only keeps the supply there.
  if (chip.Fixed3V) window_.SetItemIndex(ControlId::RadioGroupVol, kVoltage3V);
  window_.SetEnabled(ControlId::RadioGroupVol, !chip.Fixed3V);
  // An RA chip speaks over two wires only.
  const bool ra = chip::IsRAChip(chip.SeriesCode);
  window_.SetItemIndex(ControlId::RadioGroupPIF, ra ? kInterfaceUart2Wire : kInterfaceUart1Wire);
  window_.SetEnabled(ControlId::RadioGroupPIF, !ra);
  window_.SetText(ControlId::LabelChipInfo, chip::ChipInfoLabelText(chip));
  const bool hasDataFlash = chip.DataFlashKB > 0;
  for (ControlId id : kDataFlashControls) window_.SetVisible(id, hasDataFlash);
}

void StationWindow::RadioGroupPIFClick() {
  if (window_.ItemIndex(ControlId::RadioGroupPIF) == kInterfaceUart1Wire) {
    window_.SetItemIndex(ControlId::RadioGroupVol, kVoltage5V);
  }
}

void StationWindow::ButtonCfgClick() {
  if (chip::IsRAChip(core_.Chip().SeriesCode)) return;
  chipDraft_ = core_.Chip();
  configDraft_ = core_.Config();
  settingsDraft_ = core_.Settings();
  core_.Prompter().ShowDialog(platform::DialogId::ChipConfig);
  // OK and Cancel alike store the dialog's controls; the core takes what they hold.
  core_.UseChipConfig(configDraft_, chipDraft_.ProtectionByte, settingsDraft_);
}

}  // namespace tamselgp::window
