// Reading the window's settings controls into the programming settings, before every command.
#include <optional>

#include "app/station.h"
#include "text/number_text.h"

namespace tamselgp::app {
namespace {

constexpr std::uint8_t Bit(bool on, int bit) {
  return on ? static_cast<std::uint8_t>(1u << bit) : std::uint8_t{0};
}

constexpr std::uint8_t kInterfaceKeptBits = 0x20;  // the security mode, owned by the chip configuration
constexpr std::uint8_t kAreaKeptBits = 0xF0;       // owned by the chip selection and configuration
constexpr std::uint8_t kSummaryAreaBits = 0x03;

}  // namespace

bool Station::CollectSettings() {
  const WindowModel& w = Window;
  model::ProgramSettings& s = Settings;
  s.PowerFlags = static_cast<std::uint8_t>((w.ItemIndex(ControlId::RadioGroupRST) & 0x03) | 0x04 |
                                           Bit(w.ItemIndex(ControlId::RadioGroupVol) == 1, 4) |
                                           Bit(!w.Checked(ControlId::CheckBoxPwrOff), 7));
  s.InterfaceFlags = static_cast<std::uint8_t>((s.InterfaceFlags & kInterfaceKeptBits) |
                                               (w.ItemIndex(ControlId::RadioGroupPIF) & 0x03) | 0x04 |
                                               Bit(!w.Checked(ControlId::ChkBoxCrcEN), 4));
  s.AreaFlags =
      static_cast<std::uint8_t>((s.AreaFlags & kAreaKeptBits) | Bit(w.Checked(ControlId::ChkBoxEePg), 0) |
                                Bit(w.Checked(ControlId::ChkBoxErsExF), 1) | Bit(w.Checked(ControlId::ChkBoxEpEr), 2) |
                                Bit(w.Checked(ControlId::ChkBoxPrgExF), 3));
  s.AreaSummary = static_cast<std::uint8_t>((s.AreaSummary & ~kSummaryAreaBits) | Bit((s.AreaFlags & 0x0A) != 0, 0) |
                                            Bit((s.AreaFlags & 0x05) != 0, 1));
  s.ProgramDataFlash = w.Checked(ControlId::ChkBoxEePg);
  s.ProgramExtFlash = w.Checked(ControlId::ChkBoxPrgExF);
  s.PowerOnSettle = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditPwrOn) / 10);
  s.PowerOffSettle = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditPwrOff) / 10);
  s.ClockIndex = static_cast<std::uint8_t>(w.ItemIndex(ControlId::ComboBoxClk));
  s.CpuClockIndex = static_cast<std::uint8_t>(w.ItemIndex(ControlId::ComboBoxCPU));
  s.AutoDetectMode = w.Checked(ControlId::CheckBoxAutoDet) ? 5 : 0;
  s.ChipInsertTicks = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditInsert) / 30);
  s.ChipRemoveTicks = static_cast<std::uint8_t>(w.Value(ControlId::SpinEditRemove) / 30);
  s.SerialFlags =
      static_cast<std::uint8_t>(Bit(w.Checked(ControlId::CheckBoxSN), 0) | Bit(w.Checked(ControlId::CheckBoxCtrl), 6));
  s.SerialLength = 4;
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
  s.SerialStep = static_cast<std::uint16_t>(*step);
  const std::optional<std::uint32_t> serial = number(ControlId::SNEdit);
  if (!serial) return false;
  s.SerialNumber = *serial;
  const std::optional<std::uint32_t> address = number(ControlId::AddrEdit);
  if (!address) return false;
  s.SerialAddress = *address;
  return true;
}

}  // namespace tamselgp::app
