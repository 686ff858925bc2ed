#pragma once

#include <QDialog>

#include "platform/prompter.h"

namespace tamselgp::ui {

/// Base of the station's modal dialogs: tells OK, Cancel and the window's close box apart, since
/// some dialogs store on Cancel but never on the close box.
class StationDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCancelled = 2;
  using QDialog::QDialog;

  platform::DialogResult RunModal();

 protected:
  void Cancel() { done(kCancelled); }
};

}  // namespace tamselgp::ui
