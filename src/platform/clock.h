#pragma once

#include <string>

namespace tamselgp::platform {

/// Current date and time as the operator's regional settings write them.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string ShortDate() = 0;
  virtual std::string LongTime() = 0;
};

}  // namespace tamselgp::platform
