#pragma once

#include <functional>

class QObject;
class QWidget;

namespace tamselgp::ui {

/// Turns SIGINT and SIGTERM into a call on the GUI thread, so a supervisor can end the station as
/// the operator's close box would. Does nothing where the platform has no such signals.
void OnTerminationSignal(QObject* context, std::function<void()> handler);

/// Closes the open modal boxes and dialogs, then the window, as the close box does.
void CloseLikeCloseBox(QWidget* window);

}  // namespace tamselgp::ui
