// The window's settings controls and the programming settings: read for the core before every command,
// written back when the core restores a project's settings.
#include <algorithm>
#include <limits>
#include <optional>

#include "link/protocol.h"
#include "text/hex_text.h"
#include "text/number_text.h"
#include "window/station_window.h"

namespace tamselgp::window {
namespace {

// Returns `bit` when `on`, else zero, so each control adds at most one bit to an OR-ed flag byte.
constexpr std::uint8_t Flag(bool on, std::uint8_t bit) {
  return on ? bit : std::uint8_t{0};
}

// True when at least one of `bits` is set in `flags`.
constexpr bool AnySet(std::uint8_t flags, std::uint8_t bits) {
  return (flags & bits) != 0;
}

// The interface bits CollectSettings copies from the current value instead of taking them from the
// controls.
constexpr std::uint8_t kInterfaceKeptBits = model::kInterfaceIdAuthentication;  // owned by the chip configuration
// The AreaSummary bits derived from the area flags; every other AreaSummary bit is kept as it was.
constexpr std::uint8_t kSummaryAreaBits = model::kSummaryExtFlash | model::kSummaryDataFlash;
// Area flag bits counting as work on the ext flash; either one of them sets kSummaryExtFlash.
constexpr std::uint8_t kExtFlashWork = link::kAreaEraseExt | link::kAreaProgramExt;
// Area flag bits counting as work on the data flash; either one of them sets kSummaryDataFlash.
constexpr std::uint8_t kDataFlashWork = link::kAreaProgramData | link::kAreaEraseData;

/// A radio group takes an item past its last as its last; a list shows no entry for an index it lacks.
int RadioItem(ControlId id, int index) {
  // For example, a 3-item group given index 5 selects item 2. An empty group yields -1 for any
  // index of -1 or more.
  return std::min(index, static_cast<int>(ControlDefOf(id).items.size()) - 1);
}
// For example, a 4-entry list given index 4 or more gets -1, so nothing is selected.
int ListEntry(ControlId id, int index) {
  return index < static_cast<int>(ControlDefOf(id).items.size()) ? index : -1;
}

}  // namespace

// Some bytes mix control bits with bits the controls do not own (InterfaceFlags, AreaFlags,
// AreaSummary). Those bits are taken from `s` as passed in, so `s` must hold the current settings
// on entry. PowerFlags and SerialFlags are rebuilt whole.
bool StationWindow::CollectSettings(model::ProgramSettings& s) {
  const WindowModel& w = window_;
  // The reset radio item goes into the kPowerResetItem bits. Voltage item 1 sets kPowerFiveVolts,
  // and an unchecked power-off box sets kPowerStaysOn.
  s.PowerFlags = static_cast<std::uint8_t>((w.ItemIndex(ControlId::RadioGroupRST) & model::kPowerResetItem) |
                                           model::kPowerAlwaysSet |
                                           Flag(w.ItemIndex(ControlId::RadioGroupVol) == 1, model::kPowerFiveVolts) |
                                           Flag(!w.Checked(ControlId::CheckBoxPwrOff), model::kPowerStaysOn));
  // The CRC box works inverted: leaving it unchecked sets kInterfaceByteSums.
  s.InterfaceFlags = static_cast<std::uint8_t>(
      (s.InterfaceFlags & kInterfaceKeptBits) | (w.ItemIndex(ControlId::RadioGroupPIF) & model::kInterfaceItem) |
      model::kInterfaceAlwaysSet | Flag(!w.Checked(ControlId::ChkBoxCrcEN), link::kInterfaceByteSums));
  // The four check boxes map one-to-one onto link area bits; kAreaChipBits come from the chip and
  // are kept.
  s.AreaFlags = static_cast<std::uint8_t>((s.AreaFlags & model::kAreaChipBits) |
                                          Flag(w.Checked(ControlId::ChkBoxEePg), link::kAreaProgramData) |
                                          Flag(w.Checked(ControlId::ChkBoxErsExF), link::kAreaEraseExt) |
                                          Flag(w.Checked(ControlId::ChkBoxEpEr), link::kAreaEraseData) |
                                          Flag(w.Checked(ControlId::ChkBoxPrgExF), link::kAreaProgramExt));
  // Uses the AreaFlags just written. For example, with only "erase ext" checked, kSummaryExtFlash
  // is set and kSummaryDataFlash is cleared.
  s.AreaSummary = static_cast<std::uint8_t>((s.AreaSummary & ~kSummaryAreaBits) |
                                            Flag(AnySet(s.AreaFlags, kExtFlashWork), model::kSummaryExtFlash) |
                                            Flag(AnySet(s.AreaFlags, kDataFlashWork), model::kSummaryDataFlash));
  s.ProgramDataFlash = w.Checked(ControlId::ChkBoxEePg);
  s.ProgramExtFlash = w.Checked(ControlId::ChkBoxPrgExF);
  // The spin edits count in tens (power settle) and thirties (insert and remove), and integer
  // division drops the rest. For example, 125 is stored as 12 and shown back as 120.
  s.PowerOnSettle = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditPwrOn) / 10);
  s.PowerOffSettle = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditPwrOff) / 10);
  s.ClockIndex = static_cast<std::uint8_t>(w.ItemIndex(ControlId::ComboBoxClk));
  s.CpuClockIndex = static_cast<std::uint8_t>(w.ItemIndex(ControlId::ComboBoxCPU));
  // Auto-detect is stored as mode 5 or 0; ApplySettings treats any nonzero mode as checked.
  s.AutoDetectMode = w.Checked(ControlId::CheckBoxAutoDet) ? 5 : 0;
  s.ChipInsertTicks = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditInsert) / 30);
  s.ChipRemoveTicks = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditRemove) / 30);
  s.SerialFlags = static_cast<std::uint8_t>(Flag(w.Checked(ControlId::CheckBoxSN), model::kSerialAddNumber) |
                                            Flag(w.Checked(ControlId::CheckBoxCtrl), model::kSerialLimitQuantity));
  // The serial length is fixed at 4 whatever the controls show.
  s.SerialLength = 4;
  // The online box counts only while serial numbering itself is checked, even if the box is still
  // ticked.
  s.OnlineSerial = w.Checked(ControlId::CheckBoxOnlineSN) && w.Checked(ControlId::CheckBoxSN);
  s.QuantityLimit = static_cast<std::uint32_t>(w.Value(ControlId::SpinEditNum));

  // The edits last: one that holds no number stops the command, and what was read before it stays.
  const auto number = [&](ControlId id) -> std::optional<std::uint32_t> {
    // Each failing edit shows its own error box naming the text it held.
    const std::optional<std::uint32_t> value = text::ParseNumberText(w.Text(id));
    if (!value) core_.Prompter().ShowMessage(text::InvalidIntegerText(w.Text(id)), platform::MessageKind::Error);
    return value;
  };
  // The order is GainEdit, SNEdit, AddrEdit. A bad SNEdit therefore leaves the new step already
  // stored in `s`, but the serial number and address unchanged.
  const std::optional<std::uint32_t> step = number(ControlId::GainEdit);
  if (!step) return false;
  // The step is cut to 16 bits: a parsed 0x12345 is stored as 0x2345.
  s.SerialStep = static_cast<std::uint16_t>(*step);
  const std::optional<std::uint32_t> serial = number(ControlId::SNEdit);
  if (!serial) return false;
  s.SerialNumber = *serial;
  const std::optional<std::uint32_t> address = number(ControlId::AddrEdit);
  if (!address) return false;
  s.SerialAddress = *address;
  return true;
}

// Inverts CollectSettings control by control. Values a control cannot hold are clamped by
// RadioItem, cleared by ListEntry, or capped at the int maximum rather than copied.
void StationWindow::ApplySettings() {
  WindowModel& w = window_;
  const model::ProgramSettings& s = core_.Settings();
  w.SetItemIndex(ControlId::RadioGroupRST, RadioItem(ControlId::RadioGroupRST, s.PowerFlags & model::kPowerResetItem));
  // Stored inverted as in CollectSettings: kPowerStaysOn set leaves the power-off box unchecked.
  w.SetChecked(ControlId::CheckBoxPwrOff, !AnySet(s.PowerFlags, model::kPowerStaysOn));
  w.SetItemIndex(ControlId::RadioGroupVol, AnySet(s.PowerFlags, model::kPowerFiveVolts) ? 1 : 0);
  w.SetItemIndex(ControlId::RadioGroupPIF,
                 RadioItem(ControlId::RadioGroupPIF, s.InterfaceFlags & model::kInterfaceItem));
  w.SetChecked(ControlId::ChkBoxCrcEN, !AnySet(s.InterfaceFlags, link::kInterfaceByteSums));
  w.SetChecked(ControlId::ChkBoxEePg, AnySet(s.AreaFlags, link::kAreaProgramData));
  w.SetChecked(ControlId::ChkBoxEpEr, AnySet(s.AreaFlags, link::kAreaEraseData));
  w.SetChecked(ControlId::ChkBoxErsExF, AnySet(s.AreaFlags, link::kAreaEraseExt));
  w.SetChecked(ControlId::ChkBoxPrgExF, AnySet(s.AreaFlags, link::kAreaProgramExt));
  // Scales the stored units back to the spin edits, ten and thirty times; a stored 12 shows as
  // 120.
  w.SetValue(ControlId::SpinEditPwrOn, s.PowerOnSettle * 10);
  w.SetValue(ControlId::SpinEditPwrOff, s.PowerOffSettle * 10);
  w.SetItemIndex(ControlId::ComboBoxClk, ListEntry(ControlId::ComboBoxClk, s.ClockIndex));
  w.SetItemIndex(ControlId::ComboBoxCPU, ListEntry(ControlId::ComboBoxCPU, s.CpuClockIndex));
  w.SetChecked(ControlId::CheckBoxAutoDet, s.AutoDetectMode != 0);
  w.SetValue(ControlId::SpinEditInsert, s.ChipInsertTicks * 30);
  w.SetValue(ControlId::SpinEditRemove, s.ChipRemoveTicks * 30);
  // The serial number and address are written with 8 hex digits, the step with 2, each prefixed
  // "0x" so they read back as the same edits CollectSettings parses.
  w.PutText(ControlId::SNEdit, "0x" + text::HexText(s.SerialNumber, 8));
  w.PutText(ControlId::AddrEdit, "0x" + text::HexText(s.SerialAddress, 8));
  w.PutText(ControlId::GainEdit, "0x" + text::HexText(s.SerialStep, 2));
  // A QuantityLimit above the int maximum shows as that maximum, since the spin edit holds an int.
  w.SetValue(ControlId::SpinEditNum,
             static_cast<int>(std::min<std::uint32_t>(s.QuantityLimit, std::numeric_limits<int>::max())));
  // A check box the program changes runs its handler, as one the operator clicks.
  if (w.SetChecked(ControlId::CheckBoxSN, AnySet(s.SerialFlags, model::kSerialAddNumber))) CheckBoxSNClick();
  // As with CheckBoxSN above, the handler runs only when SetChecked returns true, so the limit
  // spin edit's enabled state follows the restored box.
  if (w.SetChecked(ControlId::CheckBoxCtrl, AnySet(s.SerialFlags, model::kSerialLimitQuantity))) CheckBoxCtrlClick();
}

}  // namespace tamselgp::window
