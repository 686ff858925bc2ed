#pragma once

#include <Qt>

class QWidget;

namespace tamselgp::testing {

/// Presses and releases function key `key` (Qt::Key_F1 to Qt::Key_F12) on `window` as the operator's
/// keyboard does, through the window system, so the window's shortcuts see it as they see a real key.
void PressFunctionKey(QWidget& window, Qt::Key key);

}  // namespace tamselgp::testing
