#pragma once

#include <random>

#include "platform/random.h"

namespace tamselgp::platform {

/// The station's generator: a Mersenne twister, seeded from the clock at start-up.
class MtRandom final : public Random {
 public:
  void SeedFromClock() override;
  std::uint32_t Below(std::uint32_t bound) override;
  void Seed(std::uint32_t seed) { engine_.seed(seed); }

 private:
  std::mt19937 engine_{5489u};
};

}  // namespace tamselgp::platform
