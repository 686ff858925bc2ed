#pragma once

#include <functional>
#include <string>

class QObject;

namespace tamselgp::qtports {

/// Turns SIGHUP, SIGINT and SIGTERM into a call on the thread of the Qt event loop, with the signal's
/// number, so a supervisor (or a terminal that goes away) ends a program as its own controls would: the
/// same clean shutdown for all three. Does nothing where the platform has no such signals. Call once per
/// process.
void OnTerminationSignal(QObject* context, std::function<void(int signal)> handler);

/// "SIGHUP", "SIGINT", "SIGTERM", or "signal N" for another number.
std::string SignalName(int signal);

}  // namespace tamselgp::qtports
