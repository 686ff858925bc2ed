#include "platform/mt_random.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <vector>

namespace tamselgp::platform {
namespace {

constexpr std::size_t kEntropyWords = 8;  // 256 bits from the system's source

/// The low and high halves of a tick count, so no bit of a 64-bit clock is lost.
void AddTicks(std::vector<std::uint32_t>& words, std::int64_t ticks) {
  const auto value = static_cast<std::uint64_t>(ticks);
  words.push_back(static_cast<std::uint32_t>(value));
  words.push_back(static_cast<std::uint32_t>(value >> 32));
}

}  // namespace

void MtRandom::SeedFromClock() {
  std::vector<std::uint32_t> words;
  try {
    std::random_device entropy;
    for (std::size_t i = 0; i < kEntropyWords; ++i) words.push_back(entropy());
  } catch (const std::exception&) {
    // No entropy source on this system: the clocks below still differ from run to run.
  }
  AddTicks(words, std::chrono::system_clock::now().time_since_epoch().count());
  AddTicks(words, std::chrono::steady_clock::now().time_since_epoch().count());
  std::seed_seq sequence(words.begin(), words.end());
  engine_.seed(sequence);  // the whole 624-word state, not one 32-bit seed
}

std::uint32_t MtRandom::Below(std::uint32_t bound) {
  if (bound == 0) return 0;
  return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(engine_);
}

}  // namespace tamselgp::platform
