#pragma once

// The serial line of a unit paced at its real rate, 1,000,000 baud with 11 bits a byte, each direction on
// its own: a pseudo-terminal hands bytes over at once, so the line's time is kept here.

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "platform/serial_port.h"

namespace tamselgp::sim {

class LinePacing {
 public:
  using Clock = std::chrono::steady_clock;
  /// Time one byte takes on the line.
  static constexpr auto kByteTime =
      std::chrono::nanoseconds(1'000'000'000LL * platform::kBitsPerByte / platform::kBaudRate);

  /// `count` bytes from the station were taken at `now`; returns when the last of them has arrived over
  /// the line. They started on it no earlier than `now`, or when the bytes before them had arrived.
  Clock::time_point Arrived(Clock::time_point now, std::size_t count) {
    inFree_ = std::max(now, inFree_) + kByteTime * static_cast<long>(count);
    return inFree_;
  }

  /// `count` bytes the unit has ready at `ready`; returns when the last of them has left over the line.
  Clock::time_point Sent(Clock::time_point ready, std::size_t count) {
    outFree_ = std::max(ready, outFree_) + kByteTime * static_cast<long>(count);
    return outFree_;
  }

 private:
  Clock::time_point inFree_{};
  Clock::time_point outFree_{};
};

}  // namespace tamselgp::sim
