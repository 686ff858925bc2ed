#pragma once

#include <functional>

class QObject;

namespace tamselgp::qtports {

/// Turns SIGINT and SIGTERM into a call on the thread of the Qt event loop, with the signal's number, so
/// a supervisor can end a program as its own controls would. Does nothing where the platform has no such
/// signals. Call once per process.
void OnTerminationSignal(QObject* context, std::function<void(int signal)> handler);

}  // namespace tamselgp::qtports
