#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/sleeper.h"

namespace tamselgp::platform {

/// The clock of a program without Qt (the command-line tools): local date and time from the C library,
/// "2026-12-14" and "13:05:09". The window and the production run use the Qt clock, which follows the
/// operator's regional settings.
class SystemClock final : public Clock {
 public:
  std::string ShortDate() override;
  std::string LongTime() override;
};

/// Waits by putting the calling thread to sleep.
class ThreadSleeper final : public Sleeper {
 public:
  void SleepMs(int milliseconds) override;
};

}  // namespace tamselgp::platform
