#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chip/chip_descriptor.h"

namespace tamselgp::window {

/// Model of the chip selection dialog (TCHipSelectForm, caption "Chip Selection Dialog"): a series
/// list, the part list of the clicked series and the "Chip Selected: " field. A view shows the state
/// through the getters and forwards clicks to the handlers. Indexes are list positions (0-based);
/// -1 means no selection.
class ChipSelectDialog {
 public:
  static constexpr std::string_view kCaption = "Chip Selection Dialog";
  static constexpr std::string_view kSeriesLabel = "Chip Series Select:   ";
  static constexpr std::string_view kChipsLabel = "Chip Type Select:   ";
  static constexpr std::string_view kSelectedLabel = "Chip Selected: ";

  /// Empties the part list, puts the sixteen series names into the series list, selects series 0
  /// and runs ListBoxSeriesClick.
  void FormShow();

  /// Selects series `index`, keeps its code pending, fills the part list with its parts, selects
  /// part 0 and shows it in EditSelChip. An index outside the series list is ignored.
  void ListBoxSeriesClick(int index);

  /// Selects part `index` and shows its text in EditSelChip. An index outside the part list (a click
  /// below the last item) changes nothing.
  void ListBoxChipsClick(int index);

  /// What OK chose: the selected part's position, its part number and the pending series code.
  struct Choice {
    std::uint8_t chipIndex{0};
    std::string partNumber;
    std::uint8_t seriesCode{0};
  };
  /// OK: the choice is kept for the station, which records it in its chip (ChipIndex, SelectedChipName at
  /// most 16 characters, SeriesCode, then the size step of the family). The dialog always has a part
  /// selected once FormShow has run.
  void BitBtnOKClick();
  const Choice& Chosen() const { return chosen_; }

  const std::vector<std::string>& SeriesItems() const { return seriesItems_; }
  const std::vector<std::string>& ChipItems() const { return chipItems_; }
  int SeriesIndex() const { return seriesIndex_; }
  int ChipIndex() const { return chipIndex_; }
  const std::string& EditSelChip() const { return editSelChip_; }
  std::uint8_t PendingSeriesCode() const { return pendingSeriesCode_; }

 private:
  std::vector<std::string> seriesItems_;
  std::vector<std::string> chipItems_;
  int seriesIndex_{-1};
  int chipIndex_{-1};
  std::string editSelChip_;
  std::uint8_t pendingSeriesCode_{0};
  Choice chosen_;
};

}  // namespace tamselgp::window
