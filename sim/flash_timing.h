#pragma once

// The timing model of a simulated unit: how long the flash work of a request takes on its target chip.
// Without it (the default) a unit answers as soon as it has read a request; with it, the answer waits for
// the work, so a station's budgets meet chips that take their time (docs/simulator.md, "Timing model").
//
// The times are typical ones for RH850 and RA flash as the units drive it through the chip's serial
// programming interface, per KiB: a code flash block of 32 KiB erases in a couple of hundred
// milliseconds, a 256-byte write unit programs in about a millisecond plus its time on the interface,
// reading back runs at the interface's couple of Mbit/s, and the chip checks blank on its own, faster.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tamselgp::sim {

/// Microseconds of work per KiB of flash the request covers.
struct FlashTimes {
  std::uint32_t blankCheck{1'000};  // 1 ms a KiB: about 1 s a MiB
  std::uint32_t erase{6'000};       // 6 ms a KiB: about 0.2 s a 32 KiB block
  std::uint32_t program{10'000};    // 10 ms a KiB: about 10 µs a byte, 40 ms a 4 KiB program request
  std::uint32_t verify{4'000};      // 4 ms a KiB: the area read back over a 2 Mbit/s interface and summed
  std::uint32_t read{4'000};        // 4 ms a KiB, as verify
};

inline constexpr FlashTimes kTypicalFlashTimes{};

/// The time `bytes` of flash take at `microsPerKiB` on a unit slowed by `factor`; no time when the factor
/// is 0 (the timing model is off).
constexpr std::chrono::microseconds FlashWorkTime(std::uint32_t microsPerKiB, std::size_t bytes, int factor) {
  if (factor <= 0) return std::chrono::microseconds(0);
  const auto micros = static_cast<std::int64_t>(bytes) * microsPerKiB * factor / 1024;
  return std::chrono::microseconds(micros);
}

}  // namespace tamselgp::sim
