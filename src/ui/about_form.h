#pragma once

#include "ui/station_dialog.h"

namespace tamselgp::ui {

/// TAboutForm: the product title, the version and an OK button.
class AboutForm final : public StationDialog {
  Q_OBJECT
 public:
  explicit AboutForm(QWidget* parent);
};

/// A dialog whose content arrives with its own feature; it already carries its caption.
class PlaceholderDialog final : public StationDialog {
  Q_OBJECT
 public:
  PlaceholderDialog(QWidget* parent, const QString& caption);
};

}  // namespace tamselgp::ui
