// The Windows twin of termination_signals_posix.cpp: the console's control events instead of signals. The
// system calls the console handler on a thread of its own; the handler only notes the event and sets a
// Windows event object, which a QWinEventNotifier of the context watches on the event loop's thread.
#include <windows.h>

#include <QObject>
#include <QWinEventNotifier>
#include <atomic>
#include <csignal>

#include "qtports/termination_signals.h"

namespace tamselgp::qtports {
namespace {

HANDLE signalled = nullptr;         // auto-reset: set by the console handler, waited on by the notifier
std::atomic<int> pendingSignal{0};  // the signal of the latest event, taken by the event loop's thread

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal = ConsoleEventSignal(event);
  if (signal == 0) return FALSE;  // not ours: the next handler, or the system's default
  pendingSignal.store(signal);
  ::SetEvent(signalled);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;  // the program ends itself
  // Closed, logged off or shut down: Windows ends the process as soon as this handler returns (and after
  // a few seconds anyway). Waiting here lets the event loop shut the program down and main() return; the
  // process ends then, with main()'s exit code, this thread with it.
  ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

int ConsoleEventSignal(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return SIGTERM;
    case CTRL_CLOSE_EVENT:
      return kHangUpSignal;
    default:
      return 0;
  }
}

void OnTerminationSignal(QObject* context, std::function<void(int signal)> handler) {
  signalled = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (signalled == nullptr) return;
  auto* notifier = new QWinEventNotifier(signalled, context);
  QObject::connect(notifier, &QWinEventNotifier::activated, context, [handler = std::move(handler)] {
    if (const int signal = pendingSignal.exchange(0); signal != 0) handler(signal);
  });
  // A process started with Ctrl+C ignored (CREATE_NEW_PROCESS_GROUP) takes it again: a run in its own
  // group ends on Ctrl+C as at a console.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace tamselgp::qtports
