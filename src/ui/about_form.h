#pragma once

#include "ui/station_dialog.h"

namespace tamselgp::ui {

/// TAboutForm: the product title, the version and an OK button.
class AboutForm final : public StationDialog {
  Q_OBJECT
 public:
  explicit AboutForm(QWidget* parent);
};

}  // namespace tamselgp::ui
