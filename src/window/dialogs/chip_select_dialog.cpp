/*
 * Runs the chip selection dialog over the static chip table. FormShow lists the series and selects
 * the first one. A series click lists its parts and preselects the first part, a part click
 * updates the selected name, and OK records the part index, name and series code as the chosen
 * chip.
 */
#include "window/dialogs/chip_select_dialog.h"

#include <cstddef>
#include <span>

#include "chip/chip_selection.h"
#include "chip/chip_table.h"

namespace tamselgp::window {

namespace {

bool InRange(int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

void ChipSelectDialog::FormShow() {
  chipItems_.clear();
  seriesItems_.clear();
  for (const chip::ChipSeries& series : chip::ChipTable()) {
    seriesItems_.emplace_back(series.name);
  }
  // When the table is empty, index 0 is out of range and ignored, so both lists stay empty.
  ListBoxSeriesClick(0);
}

void ChipSelectDialog::ListBoxSeriesClick(int index) {
  const std::span<const chip::ChipSeries> table = chip::ChipTable();
  if (!InRange(index, table.size())) {
    return;
  }
  const chip::ChipSeries& series = table[static_cast<std::size_t>(index)];
  seriesIndex_ = index;
  pendingSeriesCode_ = series.code;
  chipItems_.assign(series.parts.begin(), series.parts.end());
  // Stays -1 when the series has no parts, and editSelChip_ then keeps the name from before.
  chipIndex_ = -1;
  if (!chipItems_.empty()) {
    chipIndex_ = 0;
    editSelChip_ = chipItems_.front();
  }
}

void ChipSelectDialog::ListBoxChipsClick(int index) {
  if (!InRange(index, chipItems_.size())) {
    return;
  }
  chipIndex_ = index;
  // The name shown in the edit always follows the clicked part, and BitBtnOKClick takes it from
  // there.
  editSelChip_ = chipItems_[static_cast<std::size_t>(index)];
}

void ChipSelectDialog::BitBtnOKClick() {
  chosen_ = {static_cast<std::uint8_t>(chipIndex_), editSelChip_, pendingSeriesCode_};
}

}  // namespace tamselgp::window
