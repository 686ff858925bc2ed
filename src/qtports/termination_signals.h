#pragma once

#include <functional>
#include <string>

class QObject;

namespace tamselgp::qtports {

/// Turns SIGHUP, SIGINT and SIGTERM into a call on the thread of the Qt event loop, with the signal's
/// number, so a supervisor (or a terminal that goes away) ends a program as its own controls would: the
/// same clean shutdown for all three. On Windows the console's control events stand for them
/// (ConsoleEventSignal). Call once per process.
void OnTerminationSignal(QObject* context, std::function<void(int signal)> handler);

/// SIGHUP's number, also on Windows, which has no such signal but a console that can be closed.
inline constexpr int kHangUpSignal = 1;

/// "SIGHUP", "SIGINT", "SIGTERM", or "signal N" for another number.
std::string SignalName(int signal);

#ifdef _WIN32
/// The signal a console control event stands for, as a shell would count it: Ctrl+C is SIGINT; Ctrl+Break
/// (what a supervisor sends a process group of its own: Ctrl+C cannot be aimed at one) and the session's
/// logoff or shutdown are SIGTERM; the console closed is the terminal gone, SIGHUP. 0 for another event.
int ConsoleEventSignal(unsigned long event);
#endif

}  // namespace tamselgp::qtports
