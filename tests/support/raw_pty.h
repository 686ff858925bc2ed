#pragma once

// A fresh pseudo-terminal whose master end plays a programmer unit in a test: raw (no line discipline
// between the unit's bytes and the port) and non-blocking, so the test polls it between its other work.

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <string>

namespace tamselgp::testing {

/// The master's descriptor, or -1 when no pseudo-terminal could be had; `slavePath` names the port end.
inline int OpenRawPtyMaster(std::string& slavePath) {
  int master = -1;
  int slave = -1;
  std::array<char, 256> path{};
  if (openpty(&master, &slave, path.data(), nullptr, nullptr) != 0) return -1;
  ::close(slave);
  termios raw{};
  tcgetattr(master, &raw);
  cfmakeraw(&raw);
  tcsetattr(master, TCSANOW, &raw);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  slavePath = path.data();
  return master;
}

}  // namespace tamselgp::testing
