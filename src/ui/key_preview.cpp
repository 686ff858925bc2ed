#include "ui/key_preview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace tamselgp::ui {

KeyPreview::KeyPreview(QWidget& window, std::function<void(char)> onKey)
    : QObject(&window), window_(window), onKey_(std::move(onKey)) {
  qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  // A key the focused control leaves alone travels on to its parents: only its first delivery counts.
  QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  if (watched != first || first == nullptr || first->window() != &window_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->isAutoRepeat()) return false;
  switch (key->key()) {
    case Qt::Key_Space:
      onKey_(' ');
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      onKey_('\r');
      break;
    default:
      break;
  }
  return false;  // not consumed: the control receives the key too
}

}  // namespace tamselgp::ui
