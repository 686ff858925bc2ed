/*
 * Drives the chip selection, interface and chip configuration handlers of a started station
 * through the prompter and checks the window, core state, log and configuration block they leave
 * behind. Choose installs a dialog callback that plays the selection dialog's clicks, then
 * activates the device button, so the handler gets the dialog's result before Choose returns.
 * LinesAfter slices the core log from a size taken before an action, so each test compares only
 * what that action wrote. The series constants are positions passed to the series list box.
 */
#include <gtest/gtest.h>

#include "chip/chip_table.h"
#include "image/image_file_service.h"
#include "support/station_fixture.h"

namespace tamselgp::app {
using window::ControlDefOf;
using window::ControlId;
using window::WindowModel;
namespace {

using platform::DialogId;
using platform::DialogResult;

class ChipHandlersTest : public testing::StationFixture {
 protected:
  // Each test starts from a started station, because Choose, SelectChip and Activate all work on
  // it.
  ChipHandlersTest() { Start(); }

  /// Picks series `series`, part `part` in the chip selection dialog and confirms (or cancels) it.
  void Choose(int series, int part, DialogResult result = DialogResult::Ok) {
    // The callback runs later, inside Activate, so series, part and result are captured by value.
    // A Cancel result skips the OK click, so the dialog's choice is never committed.
    prompter.onDialog = [=, this](DialogId id) {
      EXPECT_EQ(id, DialogId::ChipSelect);
      station->ChipSelect().FormShow();
      station->ChipSelect().ListBoxSeriesClick(series);
      station->ChipSelect().ListBoxChipsClick(part);
      if (result == DialogResult::Ok) station->ChipSelect().BitBtnOKClick();
      return result;
    };
    // Activating the device button is what makes the handler ask the prompter for the chip
    // selection dialog.
    station->Activate(ControlId::DevButton);
  }

  // start must be a size read from the same log earlier. A start past the current end would build
  // an invalid range.
  std::vector<std::string> LinesAfter(std::size_t start) const {
    const auto& lines = station->Core().Log().Lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(start), lines.end()};
  }

  // Positions in the series list box, as ListBoxSeriesClick takes them.
  static constexpr int kRH850F1L = 1;
  static constexpr int kRA2A1 = 4;
  static constexpr int kRA6M3 = 12;
};

TEST_F(ChipHandlersTest, ChoosingAChipAppliesItAndBlanksTheConfiguration) {
  // The state is dirtied first: an object marked loaded, a configuration byte changed and the
  // interface on index 2. This shows that applying a chip clears the flag, blanks the bytes and
  // resets the interface index.
  Writable().State().ObjectLoaded = true;
  Writable().Config().Bytes[5] = 0x12;
  station->Window().SetItemIndex(ControlId::RadioGroupPIF, 2);
  const std::size_t before = station->Core().Log().Lines().size();

  Choose(kRH850F1L, 50);  // R7F7010323xxx

  const WindowModel& w = station->Window();
  EXPECT_EQ(w.Text(ControlId::MCUNameEdit), "R7F7010323xxx");
  EXPECT_FALSE(station->Core().State().ObjectLoaded);
  EXPECT_TRUE(station->Core().State().ChipSelected);
  // Applying writes exactly two lines: the selection and the flash sizes.
  EXPECT_EQ(LinesAfter(before), (std::vector<std::string>{
                                    "> 2026/12/13 18:37:04 Chip of \"R7F7010323xxx\" is Selected!",
                                    "> 2026/12/13 18:37:04 Flash Size =768KB, Data Falsh Size =32KB.",
                                }));
  EXPECT_EQ(w.Text(ControlId::LabelChipInfo), "Flash=768KB, Data Falsh=32KB.");
  // The interface index is reset to 1 for this chip and stays enabled, unlike the RA case below.
  EXPECT_EQ(w.ItemIndex(ControlId::RadioGroupPIF), 1);  // "UART 1-Wire"
  EXPECT_TRUE(w.Enabled(ControlId::RadioGroupPIF));
  EXPECT_TRUE(w.Enabled(ControlId::RadioGroupVol));
  EXPECT_EQ(station->Core().Settings().AreaSummary, 3);
  for (ControlId id : {ControlId::TabDataFlash, ControlId::ChkBoxEePg, ControlId::ReadE2xDataMemory1,
                       ControlId::LoadDataFlash1, ControlId::DataFlashVerif1}) {
    EXPECT_TRUE(w.Visible(id)) << ControlDefOf(id).name;
  }
  // Both sums are recomputed over bytes 0 to 1023 of the blank block. The binary sum is compared
  // after narrowing to 16 bits.
  const std::array<std::uint8_t, chip::kConfigBlockSize> blank = chip::BlankConfigBytes();
  EXPECT_EQ(station->Core().Config().Bytes, blank);
  EXPECT_EQ(station->Core().Config().ConfigMakerSum, image::GetQuorixCheckSumRT(blank, 0, 1023));
  EXPECT_EQ(station->Core().Config().ConfigBinarySum,
            static_cast<std::uint16_t>(image::GetBinaryCheckSumRT(blank, 0, 1023)));
}

// Parts 3 and 4 of this series show the same name. Picking the other position updates ChipIndex
// and GroupCode, but the apply step is skipped, so the loaded flag, the edited byte and the log
// stay as they were.
TEST_F(ChipHandlersTest, ConfirmingTheShownChipAgainRunsOnlyTheSizeStep) {
  Choose(kRA2A1, 3);
  Writable().State().ObjectLoaded = true;
  Writable().Config().Bytes[0] = 0x7F;
  const std::size_t before = station->Core().Log().Lines().size();

  Choose(kRA2A1, 4);  // the repeated entry: same text, other position

  EXPECT_EQ(station->Core().Chip().ChipIndex, 4);
  EXPECT_EQ(station->Core().Chip().GroupCode, 3);  // the size step ran, the apply step did not
  EXPECT_TRUE(station->Core().State().ObjectLoaded);
  EXPECT_EQ(station->Core().Config().Bytes[0], 0x7F);
  EXPECT_TRUE(LinesAfter(before).empty());
}

// Cancel leaves the prompt text in the name edit, no chip selected and an empty chip name.
TEST_F(ChipHandlersTest, CancelChangesNothing) {
  Choose(kRA2A1, 0, DialogResult::Cancel);
  EXPECT_EQ(station->Window().Text(ControlId::MCUNameEdit), "请选择目标MCU的型号...");
  EXPECT_FALSE(station->Core().State().ChipSelected);
  EXPECT_EQ(station->Core().Chip().SelectedChipName, "");
}

// A front-end without a window names the part; the first of its entries is chosen, without a dialog.
TEST_F(ChipHandlersTest, SelectChipTakesTheFirstEntryOfThePartAsTheDialogsOkWould) {
  // The shown dialogs are cleared, so the check further down proves that SelectChip opened none.
  prompter.dialogsShown.clear();
  const std::size_t before = station->Core().Log().Lines().size();

  // The name occurs twice in its series; the first position, 36, is the one selected.
  ASSERT_TRUE(station->SelectChip("R7FA2E1A53CFJ"));  // listed at positions 36 and 38 of the RA2E1 series

  EXPECT_EQ(station->Core().Chip().ChipIndex, 36);
  EXPECT_EQ(station->Core().Chip().SeriesCode, 0x81);
  EXPECT_EQ(station->Core().Chip().MainFlashKB, 32);
  EXPECT_EQ(station->Window().Text(ControlId::MCUNameEdit), "R7FA2E1A53CFJ");
  EXPECT_TRUE(station->Core().State().ChipSelected);
  EXPECT_EQ(LinesAfter(before).front(), "> 2026/12/13 18:37:04 Chip of \"R7FA2E1A53CFJ\" is Selected!");
  EXPECT_TRUE(prompter.dialogsShown.empty());

  // A series position of 99 and a part position of 999 are both out of range. These failures, and
  // the two name failures after them, leave the earlier selection in place.
  for (const chip::ChipEntryPosition outside : {chip::ChipEntryPosition{99, 0}, chip::ChipEntryPosition{5, 999}}) {
    EXPECT_FALSE(station->SelectChipEntry(outside)) << outside.seriesPos << "/" << outside.partPos;
  }
  EXPECT_FALSE(station->SelectChip("R7FNOSUCHPART"));
  EXPECT_FALSE(station->SelectChip(""));
  EXPECT_EQ(station->Core().Chip().ChipIndex, 36);
  EXPECT_EQ(station->Core().Chip().SelectedChipName, "R7FA2E1A53CFJ");
}

// An RA part fixes the interface to index 0 and disables it, while the voltage stays enabled.
// RA6M3 also fixes the voltage to index 0. Choosing kRH850F1L afterwards enables both again, so
// each apply undoes the locks.
TEST_F(ChipHandlersTest, RaChipFixesInterfaceAndRa6FixesThreeVolts) {
  Choose(kRA2A1, 0);
  const WindowModel& w = station->Window();
  EXPECT_EQ(w.ItemIndex(ControlId::RadioGroupPIF), 0);  // "UART 2-Wire"
  EXPECT_FALSE(w.Enabled(ControlId::RadioGroupPIF));
  EXPECT_EQ(w.ItemIndex(ControlId::RadioGroupVol), 1);
  EXPECT_TRUE(w.Enabled(ControlId::RadioGroupVol));
  EXPECT_EQ(station->Core().Chip().GroupCode, 0);

  Choose(kRA6M3, 0);                                    // R7FA6M3AH2CBG
  EXPECT_EQ(w.ItemIndex(ControlId::RadioGroupVol), 0);  // "3V"
  EXPECT_FALSE(w.Enabled(ControlId::RadioGroupVol));
  EXPECT_EQ(w.Text(ControlId::LabelChipInfo), "Flash=2048KB, Data Falsh=64KB.");

  Choose(kRH850F1L, 0);
  EXPECT_TRUE(w.Enabled(ControlId::RadioGroupVol));
  EXPECT_TRUE(w.Enabled(ControlId::RadioGroupPIF));
}

// The voltage is preset to index 0 before each activation. Only interface index 1 moves it to
// index 1; indexes 0 and 2 leave it alone.
TEST_F(ChipHandlersTest, OneWireInterfaceSelectsFiveVolts) {
  struct Case {
    int interface;
    int voltageAfter;
  };
  for (Case c : {Case{0, 0}, Case{2, 0}, Case{1, 1}}) {
    station->Window().SetItemIndex(ControlId::RadioGroupVol, 0);
    station->Window().SetItemIndex(ControlId::RadioGroupPIF, c.interface);
    station->Activate(ControlId::RadioGroupPIF);
    EXPECT_EQ(station->Window().ItemIndex(ControlId::RadioGroupVol), c.voltageAfter) << c.interface;
  }
}

// For an RA part, ButtonCfg shows no dialog at all. For kRH850F1L, only an OK with BitBtn1Click
// stores the checkbox and refreshes both sums.
TEST_F(ChipHandlersTest, ConfigButtonOpensTheDialogForRh850OnlyAndRefreshesTheSums) {
  Choose(kRA2A1, 0);
  prompter.dialogsShown.clear();
  station->Activate(ControlId::ButtonCfg);
  EXPECT_TRUE(prompter.dialogsShown.empty());

  Choose(kRH850F1L, 0);
  const std::uint16_t blankSum = station->Core().Config().ConfigMakerSum;
  // The callback ends with Closed and never clicks BitBtn1, so the checkbox change is dropped and
  // byte 0 keeps its blank 0xFF.
  prompter.onDialog = [this](DialogId) {  // the close box: nothing stored
    station->ChipConfig().FormShow();
    station->ChipConfig().SetChkBoxDnRD(true);
    return DialogResult::Closed;
  };
  station->Activate(ControlId::ButtonCfg);
  EXPECT_EQ(station->Core().Config().Bytes[0], 0xFF);
  EXPECT_EQ(station->Core().Config().ConfigMakerSum, blankSum);

  prompter.onDialog = [this](DialogId id) {
    EXPECT_EQ(id, DialogId::ChipConfig);
    station->ChipConfig().FormShow();
    station->ChipConfig().SetChkBoxDnRD(true);
    station->ChipConfig().BitBtn1Click();
    return DialogResult::Ok;
  };
  station->Activate(ControlId::ButtonCfg);
  // With DnRD set, byte 0 goes from 0xFF to 0x7F, which is bit 7 cleared. The sums then follow the
  // new bytes and no longer match the blank sum.
  EXPECT_EQ(station->Core().Config().Bytes[0], 0x7F);
  EXPECT_EQ(station->Core().Config().ConfigMakerSum,
            image::GetQuorixCheckSumRT(station->Core().Config().Bytes, 0, 1023));
  EXPECT_NE(station->Core().Config().ConfigMakerSum, blankSum);
  EXPECT_EQ(station->Core().Config().ConfigBinarySum,
            static_cast<std::uint16_t>(image::GetBinaryCheckSumRT(station->Core().Config().Bytes, 0, 1023)));
}

}  // namespace
}  // namespace tamselgp::app
