// The station's chip: its selection, the chip change that follows a new chip, and the chip configuration.
#include "app/station.h"
#include "chip/chip_apply.h"
#include "chip/chip_selection.h"

namespace tamselgp::app {

bool Station::SelectChip(const std::string& part) {
  if (!chip::SelectPart(chip_, part)) return false;
  ShowChipName(chip_.SelectedChipName);
  return true;
}

bool Station::SelectChipEntry(chip::ChipEntryPosition entry) {
  if (!chip::SelectChipEntry(chip_, entry)) return false;
  ShowChipName(chip_.SelectedChipName);
  return true;
}

void Station::UseChipSelection(std::uint8_t chipIndex, const std::string& partNumber, std::uint8_t seriesCode) {
  chip::RecordChipSelection(chip_, chipIndex, partNumber, seriesCode);
  ShowChipName(chip_.SelectedChipName);
}

void Station::ShowChipName(const std::string& name) {
  // The chip change runs for a chip other than the one shown, as the chip name field's change does.
  if (chipShown_ == name) return;
  chipShown_ = name;
  ChangeChip();
}

void Station::ChangeChip() {
  state_.ObjectLoaded = false;
  state_.ChipSelected = true;
  AppendInfo("Chip of \"" + chip_.SelectedChipName + "\" is Selected!");
  chip::ApplyChip(chip_, settings_);
  AppendInfo(chip::ChipInfoPaneText(chip_));
  chip::ClearChipConfig(config_);
  Notify(&StationObserver::ChipChanged);
}

void Station::UseChipConfig(const chip::ChipConfigBlock& config, std::uint8_t protectionByte,
                            const model::ProgramSettings& settings) {
  config_ = config;
  chip_.ProtectionByte = protectionByte;
  // The dialog's security mode, after-program and option choices.
  settings_.InterfaceFlags = settings.InterfaceFlags;
  settings_.AreaFlags = settings.AreaFlags;
  settings_.AreaSummary = settings.AreaSummary;
  if (config_.ConfigChanged) chip::RecomputeConfigSums(config_);
}

}  // namespace tamselgp::app
