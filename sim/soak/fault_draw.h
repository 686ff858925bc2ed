#pragma once

// The faults a soak gives one unit for one step, drawn from a seeded generator: none (about half the
// time), or one or two of the line and unit faults, and now and then another chip in the socket.

#include <random>
#include <string>
#include <vector>

#include "sim/unit_behaviour.h"

namespace tamselgp::soak {

struct FaultDraw {
  sim::UnitBehaviour behaviour;
  /// The faults by kind ("noise", "lost-reply", "status", ...), as the figures count them.
  std::vector<std::string> kinds;
  bool swapChip{false};      // the operator puts another chip in the socket before the step
  bool notBlankChip{false};  // ... and that chip is not blank
};

/// Draws the faults of one unit for one step.
FaultDraw DrawFaults(std::mt19937& random);

/// A status code a unit may refuse with: any but 0x06, which is the acknowledge itself.
bool IsRefusalCode(std::uint8_t code);

}  // namespace tamselgp::soak
