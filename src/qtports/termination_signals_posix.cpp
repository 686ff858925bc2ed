// The POSIX twin of termination_signals_windows.cpp: the signals through a socket pair, so that the handler
// does only async-signal-safe work and the event loop's thread does the rest.
#include <sys/socket.h>
#include <unistd.h>
#include <QObject>
#include <QSocketNotifier>
#include <csignal>

#include "qtports/termination_signals.h"

namespace tamselgp::qtports {

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int signal) {
  const auto byte = static_cast<char>(signal);
  // Only async-signal-safe work here: the event loop's thread reads the byte and does the rest.
  [[maybe_unused]] auto written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

void OnTerminationSignal(QObject* context, std::function<void(int signal)> handler) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
    char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1) handler(static_cast<unsigned char>(byte));
  });
  struct sigaction action {};
  action.sa_handler = WriteSignalByte;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // SIGHUP too: its default would end the program on the spot, without the ports' lock files removed, the
  // log written or the record told of the operations it cut short.
  for (const int number : {SIGHUP, SIGINT, SIGTERM}) ::sigaction(number, &action, nullptr);
}

}  // namespace tamselgp::qtports
