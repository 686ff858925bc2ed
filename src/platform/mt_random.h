#pragma once

#include <random>

#include "platform/random.h"

namespace tamselgp::platform {

/// The station's generator: a Mersenne twister. SeedFromClock fills its whole state from the system's
/// entropy source (std::random_device) mixed with the wall clock and the steady clock, so two programs
/// started in the same tick still draw different bytes; where the system has no entropy source, the
/// clocks alone.
class MtRandom final : public Random {
 public:
  void SeedFromClock() override;
  std::uint32_t Below(std::uint32_t bound) override;
  void Seed(std::uint32_t seed) { engine_.seed(seed); }

 private:
  std::mt19937 engine_{5489u};
};

}  // namespace tamselgp::platform
