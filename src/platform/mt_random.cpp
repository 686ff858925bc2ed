#include "platform/mt_random.h"

#include <chrono>

namespace tamselgp::platform {

void MtRandom::SeedFromClock() {
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  engine_.seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

std::uint32_t MtRandom::Below(std::uint32_t bound) {
  if (bound == 0) return 0;
  return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(engine_);
}

}  // namespace tamselgp::platform
