#pragma once

#include <array>

#include "ui/station_dialog.h"
#include "window/dialogs/log_config_dialog.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tamselgp::ui {

/// TLogCfgForm: whether and how the information pane becomes a log file when the program ends. The
/// controls show the model; every handler runs on the model and the view shows it again.
class LogConfigForm final : public StationDialog {
  Q_OBJECT
 public:
  LogConfigForm(QWidget* parent, window::LogConfigDialog& model);
  platform::DialogResult Show();

 private:
  template <typename Handler>
  void Run(Handler handler);
  void ShowModel();

  window::LogConfigDialog& model_;
  QCheckBox* switch_{nullptr};
  QGroupBox* creationBox_{nullptr};
  QButtonGroup* creation_{nullptr};
  QGroupBox* modeBox_{nullptr};
  QButtonGroup* mode_{nullptr};
  QLineEdit* name_{nullptr};
  QPushButton* browse_{nullptr};
};

}  // namespace tamselgp::ui
