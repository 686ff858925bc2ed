#pragma once

// The port names that stand for simulated units in the station's own process: "sim:N" (N = 1 to 10),
// optionally followed by the unit's faults, "sim:2?fault=silent" or "sim:2?fault=status=erase:0x31&fault=noise",
// in the fault names of tamselgp-sim.

#include <string>
#include <string_view>

#include "sim/unit_behaviour.h"

namespace tamselgp::simunits {

inline constexpr std::string_view kSimulatedPortPrefix = "sim:";
/// The simulated units a station process offers: as many as it has channels.
inline constexpr int kSimulatedUnitCount = 10;

/// True for every name that begins "sim:", good or bad: such a name is never a serial port.
bool IsSimulatedPortName(std::string_view name);

/// The port name of simulated unit `unit`: "sim:3".
std::string SimulatedPortName(int unit);

/// A "sim:" name taken apart: the unit, its faults and the text of its fault list ("" without one).
/// `error` says what is wrong with a name that names no unit (then the rest is unset).
struct SimulatedPortSpec {
  int unit{0};
  sim::UnitBehaviour behaviour;
  std::string faults;
  std::string error;
};

/// Reads a "sim:" name: N is a decimal number from 1 to 10 without leading zeros; after "?" come one or more
/// "fault=NAME[=VALUE]" joined by "&". Refused: any other number or text, an unknown fault or value, and the
/// faults that act on pseudo-terminals only (delay, wire-rate, chips-every), and a name without "sim:".
SimulatedPortSpec ReadSimulatedPortName(std::string_view name);

}  // namespace tamselgp::simunits
