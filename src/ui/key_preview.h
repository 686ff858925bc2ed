#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace tamselgp::ui {

/// Shows a window every Space and Enter typed in it before the focused control sees them, and lets the
/// control have them as well. Keys of other windows (dialogs) and the repeats of a held key are not shown,
/// so one press is one call.
class KeyPreview final : public QObject {
 public:
  /// `onKey` gets ' ' or '\r'. Watches the whole application until destroyed; `window` must outlive it.
  KeyPreview(QWidget& window, std::function<void(char)> onKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<void(char)> onKey_;
};

}  // namespace tamselgp::ui
