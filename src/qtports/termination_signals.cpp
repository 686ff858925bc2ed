#include "qtports/termination_signals.h"

#include <csignal>

namespace tamselgp::qtports {

#ifdef SIGHUP
static_assert(SIGHUP == kHangUpSignal);
#endif

std::string SignalName(int signal) {
  switch (signal) {
    case kHangUpSignal:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace tamselgp::qtports
