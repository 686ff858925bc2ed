#include "ui/shutdown_signals.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace tamselgp::ui {

void CloseLikeCloseBox(QWidget* window) {
  // A modal box (the missing-firmware notice, say) would otherwise keep the program alive.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    if (QApplication::activeModalWidget() == modal) break;
  }
  QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace tamselgp::ui
