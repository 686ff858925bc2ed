#pragma once

#include "ui/station_dialog.h"
#include "window/dialogs/chip_config_dialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tamselgp::ui {

/// TRH85xCfgFrm: command protection, security mode, ID codes and option words of an RH850 chip.
/// OK and Cancel both store; the window's close box stores nothing.
class ChipConfigForm final : public StationDialog {
  Q_OBJECT
 public:
  ChipConfigForm(QWidget* parent, window::ChipConfigDialog& model);

  /// Fills the controls from the block and the bits (the dialog's FormShow), then runs modally.
  platform::DialogResult Show();

 private:
  QCheckBox* AddCheck(const char* name, std::string_view caption, void (window::ChipConfigDialog::*set)(bool), int x,
                      int y, int width);
  /// Every handler of the model runs through here: the view then shows the whole model again, so no
  /// control can lag behind what a handler changed.
  template <typename Handler>
  void Run(Handler handler);
  void ShowModel();
  void Store(bool ok);

  window::ChipConfigDialog& model_;
  QCheckBox* wtSecEN_{nullptr};
  QCheckBox* dnERS_{nullptr};
  QCheckBox* dnPRG_{nullptr};
  QCheckBox* dnRD_{nullptr};
  QCheckBox* clrcfg_{nullptr};
  QCheckBox* enIDPRG_{nullptr};
  QCheckBox* stOpB_{nullptr};
  QCheckBox* extOpB_{nullptr};
  QButtonGroup* security_{nullptr};
  QLineEdit* idCode_{nullptr};
  QLineEdit* authId_{nullptr};
  QComboBox* optionSelector_{nullptr};
  QLineEdit* option_{nullptr};
};

}  // namespace tamselgp::ui
