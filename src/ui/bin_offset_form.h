#pragma once

#include "ui/station_dialog.h"
#include "window/dialogs/bin_offset_dialog.h"

class QLineEdit;

namespace tamselgp::ui {

/// TFormOfsAddr: where a raw binary main file lands, asked before it is read.
class BinOffsetForm final : public StationDialog {
  Q_OBJECT
 public:
  BinOffsetForm(QWidget* parent, window::BinOffsetDialog& model);
  platform::DialogResult Show();

 private:
  window::BinOffsetDialog& model_;
  QLineEdit* edit_{nullptr};
};

}  // namespace tamselgp::ui
