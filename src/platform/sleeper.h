#pragma once

namespace tamselgp::platform {

/// The short blocking waits of the programmer search, the off-line start and the upgrade rescan.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void SleepMs(int milliseconds) = 0;
};

}  // namespace tamselgp::platform
