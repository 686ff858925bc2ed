#pragma once

#include <cstdint>

namespace tamselgp::platform {

/// Pseudo-random numbers for request nonces.
class Random {
 public:
  virtual ~Random() = default;
  virtual void SeedFromClock() = 0;
  /// A value in 0 .. bound - 1.
  virtual std::uint32_t Below(std::uint32_t bound) = 0;
};

}  // namespace tamselgp::platform
