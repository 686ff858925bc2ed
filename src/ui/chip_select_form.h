#pragma once

#include "chip/chip_descriptor.h"
#include "ui/station_dialog.h"
#include "window/dialogs/chip_select_dialog.h"

class QLineEdit;
class QListWidget;

namespace tamselgp::ui {

/// TCHipSelectForm: the series list, the part list of the chosen series and the part to be chosen.
class ChipSelectForm final : public StationDialog {
  Q_OBJECT
 public:
  ChipSelectForm(QWidget* parent, window::ChipSelectDialog& model);

  /// Rebuilds the lists from the chip table (the dialog's FormShow), then runs modally.
  platform::DialogResult Show();

  QListWidget* SeriesList() const { return series_; }
  QListWidget* ChipList() const { return chips_; }
  QLineEdit* SelectedChip() const { return selected_; }
  void ConfirmOk();

 private:
  void ShowModel();

  window::ChipSelectDialog& model_;
  QListWidget* series_{nullptr};
  QListWidget* chips_{nullptr};
  QLineEdit* selected_{nullptr};
};

}  // namespace tamselgp::ui
