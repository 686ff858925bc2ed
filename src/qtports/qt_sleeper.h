#pragma once

#include "platform/sleeper.h"

namespace tamselgp::qtports {

/// Blocks the calling thread; the station uses it only for its short waits on the GUI thread.
class QtSleeper final : public platform::Sleeper {
 public:
  void SleepMs(int milliseconds) override;
};

}  // namespace tamselgp::qtports
