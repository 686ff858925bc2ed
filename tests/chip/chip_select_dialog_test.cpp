/*
 * Tests the chip selection dialog. FormShow lists the series of ChipTable and selects the first
 * part of the first series; series and part clicks move the selection and the pending series code;
 * clicks outside the lists are ignored. BitBtnOKClick fills Chosen(), which the test passes to
 * RecordChipSelection to check the resulting descriptor.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chip/chip_selection.h"
#include "chip/chip_table.h"
#include "window/dialogs/chip_select_dialog.h"

namespace tamselgp::chip {
namespace {

using window::ChipSelectDialog;

TEST(ChipSelectDialog, FormShowListsTheSeriesAndTheFirstSeriesParts) {
  ChipSelectDialog dialog;
  dialog.FormShow();
  const auto table = ChipTable();
  ASSERT_EQ(dialog.SeriesItems().size(), 16U);
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(dialog.SeriesItems()[i], table[i].name);
  }
  EXPECT_EQ(dialog.SeriesIndex(), 0);
  EXPECT_EQ(dialog.ChipItems().size(), 21U);
  EXPECT_EQ(dialog.ChipIndex(), 0);
  EXPECT_EQ(dialog.EditSelChip(), "R7F701401xxxx");
  EXPECT_EQ(dialog.PendingSeriesCode(), 0x00);

  // Showing again after other clicks starts over; the series list is replaced, not appended to.
  dialog.ListBoxSeriesClick(5);
  dialog.ListBoxChipsClick(9);
  dialog.FormShow();
  EXPECT_EQ(dialog.SeriesItems().size(), 16U);
  EXPECT_EQ(dialog.SeriesIndex(), 0);
  EXPECT_EQ(dialog.EditSelChip(), "R7F701401xxxx");
}

// A series click drops the part chosen earlier and selects part 0 of the clicked series, here the
// first of series 12's 10 parts.
TEST(ChipSelectDialog, SeriesClickSelectsItsFirstPart) {
  ChipSelectDialog dialog;
  dialog.FormShow();
  dialog.ListBoxChipsClick(7);
  dialog.ListBoxSeriesClick(12);
  EXPECT_EQ(dialog.SeriesIndex(), 12);
  EXPECT_EQ(dialog.PendingSeriesCode(), 0xA2);
  EXPECT_EQ(dialog.ChipItems().size(), 10U);
  EXPECT_EQ(dialog.ChipIndex(), 0);
  EXPECT_EQ(dialog.EditSelChip(), "R7FA6M3AH2CBG");
}

// Series 4 has five parts, so 5 is one past its list, and 16 is one past the series list.
TEST(ChipSelectDialog, ClicksOutsideTheListsChangeNothing) {
  ChipSelectDialog dialog;
  dialog.FormShow();
  dialog.ListBoxSeriesClick(4);
  dialog.ListBoxChipsClick(2);
  for (const int index : {-1, 5, 1000}) {
    dialog.ListBoxChipsClick(index);
  }
  for (const int index : {-1, 16}) {
    dialog.ListBoxSeriesClick(index);
  }
  EXPECT_EQ(dialog.SeriesIndex(), 4);
  EXPECT_EQ(dialog.ChipIndex(), 2);
  EXPECT_EQ(dialog.EditSelChip(), "R7FA2A1AB3CFL");
  EXPECT_EQ(dialog.PendingSeriesCode(), 0x80);
}

// The expected result of picking one table entry: its positions, part name, series code, main and
// data flash sizes in KB, and group code.
struct PickCase {
  int series;
  int part;
  std::string_view name;
  std::uint8_t code;
  std::uint16_t main;
  std::uint16_t data;
  std::uint8_t group;
};

// Repeated entries keep their own chip index; the RA2 parts listed under RA4M1/W1 carry that
// series' code but are sized by their own prefix.
constexpr PickCase kPicks[] = {
    {4, 3, "R7FA2A1AB3CFJ", 0x80, 256, 8, 3},    {4, 4, "R7FA2A1AB3CFJ", 0x80, 256, 8, 3},
    {1, 80, "R7F7010533xxx", 0x02, 2048, 64, 0}, {1, 82, "R7F7010533xxx", 0x02, 2048, 64, 0},
    {1, 81, "R7F7010534xxx", 0x02, 2048, 64, 0}, {1, 83, "R7F7010534xxx", 0x02, 2048, 64, 0},
    {3, 6, "R7F707063xxx", 0x08, 8192, 192, 0},  {3, 7, "R7F707063xxx", 0x08, 8192, 192, 0},
    {5, 0, "R7FA2E1A93CFM", 0x81, 128, 8, 3},    {5, 1, "R7FA2E1A93CFM", 0x81, 128, 8, 3},
    {5, 36, "R7FA2E1A53CFJ", 0x81, 32, 8, 3},    {5, 38, "R7FA2E1A53CFJ", 0x81, 32, 8, 3},
    {5, 37, "R7FA2E1A53CNH", 0x81, 32, 8, 3},    {5, 39, "R7FA2E1A53CNH", 0x81, 32, 8, 3},
    {7, 2, "R7FA2A1AB3CFM", 0x90, 256, 8, 3},    {7, 3, "R7FA2A1AB3CNB", 0x90, 256, 8, 3},
    {7, 7, "R7FA4W1AD2CNG", 0x90, 512, 8, 1},
};

// Each case uses a new dialog, so no earlier selection carries over. An entry listed twice, such
// as R7FA2A1AB3CFJ at parts 3 and 4 of series 4, gives the same descriptor except for ChipIndex.
TEST(ChipSelectDialog, OkRecordsPositionNameAndCodeThenSizes) {
  for (const PickCase& c : kPicks) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.part));
    ChipSelectDialog dialog;
    dialog.FormShow();
    dialog.ListBoxSeriesClick(c.series);
    dialog.ListBoxChipsClick(c.part);
    EXPECT_EQ(dialog.EditSelChip(), c.name);
    ChipDescriptor d;
    dialog.BitBtnOKClick();  // the station records the choice in its chip
    chip::RecordChipSelection(d, dialog.Chosen().chipIndex, dialog.Chosen().partNumber, dialog.Chosen().seriesCode);
    EXPECT_EQ(d.ChipIndex, c.part);
    EXPECT_EQ(d.SelectedChipName, c.name);
    EXPECT_EQ(d.SeriesCode, c.code);
    EXPECT_EQ(d.MainFlashKB, c.main);
    EXPECT_EQ(d.DataFlashKB, c.data);
    EXPECT_EQ(d.GroupCode, c.group);
  }
}

}  // namespace
}  // namespace tamselgp::chip
