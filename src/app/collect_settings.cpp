// The window's settings controls and the programming settings: read before every command, written back
// when a project is opened.
#include <algorithm>
#include <limits>
#include <optional>

#include "app/station.h"
#include "text/hex_text.h"
#include "text/number_text.h"

namespace tamselgp::app {
namespace {

// Gives a byte with only `bit` set when `on`, else zero; `bit` must be 0 to 7 to fit the byte.
constexpr std::uint8_t Bit(bool on, int bit) {
  return on ? static_cast<std::uint8_t>(1u << bit) : std::uint8_t{0};
}

// The kept bits are taken from the previous value of the field instead of from the window's
// controls.
constexpr std::uint8_t kInterfaceKeptBits = 0x20;  // the security mode, owned by the chip configuration
constexpr std::uint8_t kAreaKeptBits = 0xF0;       // owned by the chip selection and configuration
// Only AreaSummary bits 0 and 1 are rewritten from AreaFlags; its other bits are kept.
constexpr std::uint8_t kSummaryAreaBits = 0x03;

constexpr bool BitSet(std::uint8_t flags, int bit) {
  return (flags >> bit & 1) != 0;
}

/// A radio group takes an item past its last as its last; a list shows no entry for an index it lacks.
int RadioItem(ControlId id, int index) {
  // Example: with 3 items, index 5 becomes 2; a group with no items gives -1.
  return std::min(index, static_cast<int>(ControlDefOf(id).items.size()) - 1);
}
int ListEntry(ControlId id, int index) {
  // An index past the last entry becomes -1, which selects nothing.
  return index < static_cast<int>(ControlDefOf(id).items.size()) ? index : -1;
}

}  // namespace

bool Station::CollectSettings() {
  const WindowModel& w = Window;
  model::ProgramSettings& s = Settings;
  // Bits 0-1 hold the reset item, bit 2 is always set, bit 4 means 5 V (item 1) and bit 7 is set
  // when power-off is unchecked. Example: reset item 1, 5 V, power-off checked gives
  // 0x01|0x04|0x10 = 0x15.
  s.PowerFlags = static_cast<std::uint8_t>((w.ItemIndex(ControlId::RadioGroupRST) & 0x03) | 0x04 |
                                           Bit(w.ItemIndex(ControlId::RadioGroupVol) == 1, 4) |
                                           Bit(!w.Checked(ControlId::CheckBoxPwrOff), 7));
  // Bit 5 is kept, bits 0-1 hold the interface item, bit 2 is always set and bit 4 is set when CRC
  // is unchecked.
  s.InterfaceFlags = static_cast<std::uint8_t>((s.InterfaceFlags & kInterfaceKeptBits) |
                                               (w.ItemIndex(ControlId::RadioGroupPIF) & 0x03) | 0x04 |
                                               Bit(!w.Checked(ControlId::ChkBoxCrcEN), 4));
  // Bits 4-7 are kept. Bit 0 is data flash program, bit 1 ext erase, bit 2 data flash erase and
  // bit 3 ext program.
  s.AreaFlags =
      static_cast<std::uint8_t>((s.AreaFlags & kAreaKeptBits) | Bit(w.Checked(ControlId::ChkBoxEePg), 0) |
                                Bit(w.Checked(ControlId::ChkBoxErsExF), 1) | Bit(w.Checked(ControlId::ChkBoxEpEr), 2) |
                                Bit(w.Checked(ControlId::ChkBoxPrgExF), 3));
  // Summary bit 0 is set when an ext bit (1 or 3, mask 0x0A) is on, and bit 1 when a data flash
  // bit (0 or 2, mask 0x05) is on. Example: only EePg checked gives low nibble 0x01, so summary
  // bit 1 is set and bit 0 is clear.
  s.AreaSummary = static_cast<std::uint8_t>((s.AreaSummary & ~kSummaryAreaBits) | Bit((s.AreaFlags & 0x0A) != 0, 0) |
                                            Bit((s.AreaFlags & 0x05) != 0, 1));
  s.ProgramDataFlash = w.Checked(ControlId::ChkBoxEePg);
  s.ProgramExtFlash = w.Checked(ControlId::ChkBoxPrgExF);
  // Millisecond spin values are stored in 10 ms units, truncated: 125 is stored as 12 and
  // ApplySettings shows it again as 120.
  s.PowerOnSettle = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditPwrOn) / 10);
  s.PowerOffSettle = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditPwrOff) / 10);
  s.ClockIndex = static_cast<std::uint8_t>(w.ItemIndex(ControlId::ComboBoxClk));
  s.CpuClockIndex = static_cast<std::uint8_t>(w.ItemIndex(ControlId::ComboBoxCPU));
  // Auto-detect is stored as mode 5 when on and 0 when off; ApplySettings treats any nonzero mode
  // as on.
  s.AutoDetectMode = w.Checked(ControlId::CheckBoxAutoDet) ? 5 : 0;
  // Insert and remove times are stored in 30 ms units, truncated the same way.
  s.ChipInsertTicks = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditInsert) / 30);
  s.ChipRemoveTicks = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditRemove) / 30);
  s.SerialFlags =
      static_cast<std::uint8_t>(Bit(w.Checked(ControlId::CheckBoxSN), 0) | Bit(w.Checked(ControlId::CheckBoxCtrl), 6));
  s.SerialLength = 4;
  // Online serial numbering counts only while serial numbering itself is checked.
  s.OnlineSerial = w.Checked(ControlId::CheckBoxOnlineSN) && w.Checked(ControlId::CheckBoxSN);
  s.QuantityLimit = static_cast<std::uint32_t>(w.Value(ControlId::SpinEditNum));

  // The edits last: one that holds no number stops the command, and what was read before it stays.
  const auto number = [&](ControlId id) -> std::optional<std::uint32_t> {
    const std::optional<std::uint32_t> value = text::ParseNumberText(w.Text(id));
    if (!value) prompter_.ShowMessage(text::InvalidIntegerText(w.Text(id)), platform::MessageKind::Error);
    return value;
  };
  const std::optional<std::uint32_t> step = number(ControlId::GainEdit);
  if (!step) return false;
  // The parsed step is cut to 16 bits.
  s.SerialStep = static_cast<std::uint16_t>(*step);
  const std::optional<std::uint32_t> serial = number(ControlId::SNEdit);
  if (!serial) return false;
  s.SerialNumber = *serial;
  const std::optional<std::uint32_t> address = number(ControlId::AddrEdit);
  if (!address) return false;
  s.SerialAddress = *address;
  return true;
}

void Station::ApplySettings() {
  WindowModel& w = Window;
  const model::ProgramSettings& s = Settings;
  // Stored indexes are clamped to the controls' items, so a value past the last item still shows a
  // valid choice.
  w.SetItemIndex(ControlId::RadioGroupRST, RadioItem(ControlId::RadioGroupRST, s.PowerFlags & 0x03));
  // The inverted bits mirror CollectSettings: a clear bit 7 checks power-off, and a clear
  // InterfaceFlags bit 4 checks CRC.
  w.SetChecked(ControlId::CheckBoxPwrOff, !BitSet(s.PowerFlags, 7));
  w.SetItemIndex(ControlId::RadioGroupVol, BitSet(s.PowerFlags, 4) ? 1 : 0);
  w.SetItemIndex(ControlId::RadioGroupPIF, RadioItem(ControlId::RadioGroupPIF, s.InterfaceFlags & 0x03));
  w.SetChecked(ControlId::ChkBoxCrcEN, !BitSet(s.InterfaceFlags, 4));
  w.SetChecked(ControlId::ChkBoxEePg, BitSet(s.AreaFlags, 0));
  w.SetChecked(ControlId::ChkBoxEpEr, BitSet(s.AreaFlags, 2));
  w.SetChecked(ControlId::ChkBoxErsExF, BitSet(s.AreaFlags, 1));
  w.SetChecked(ControlId::ChkBoxPrgExF, BitSet(s.AreaFlags, 3));
  w.SetValue(ControlId::SpinEditPwrOn, s.PowerOnSettle * 10);
  w.SetValue(ControlId::SpinEditPwrOff, s.PowerOffSettle * 10);
  w.SetItemIndex(ControlId::ComboBoxClk, ListEntry(ControlId::ComboBoxClk, s.ClockIndex));
  w.SetItemIndex(ControlId::ComboBoxCPU, ListEntry(ControlId::ComboBoxCPU, s.CpuClockIndex));
  w.SetChecked(ControlId::CheckBoxAutoDet, s.AutoDetectMode != 0);
  w.SetValue(ControlId::SpinEditInsert, s.ChipInsertTicks * 30);
  w.SetValue(ControlId::SpinEditRemove, s.ChipRemoveTicks * 30);
  w.PutText(ControlId::SNEdit, "0x" + text::HexText(s.SerialNumber, 8));
  w.PutText(ControlId::AddrEdit, "0x" + text::HexText(s.SerialAddress, 8));
  w.PutText(ControlId::GainEdit, "0x" + text::HexText(s.SerialStep, 2));
  // A QuantityLimit above the int range is shown as the int maximum.
  w.SetValue(ControlId::SpinEditNum,
             static_cast<int>(std::min<std::uint32_t>(s.QuantityLimit, std::numeric_limits<int>::max())));
  // A check box the program changes runs its handler, as one the operator clicks.
  if (w.SetChecked(ControlId::CheckBoxSN, BitSet(s.SerialFlags, 0))) CheckBoxSNClick();
  if (w.SetChecked(ControlId::CheckBoxCtrl, BitSet(s.SerialFlags, 6))) CheckBoxCtrlClick();
}

}  // namespace tamselgp::app
