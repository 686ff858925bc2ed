#pragma once

class QWidget;

namespace tamselgp::ui {

/// Closes the open modal boxes and dialogs, then the window, as the close box does.
void CloseLikeCloseBox(QWidget* window);

}  // namespace tamselgp::ui
