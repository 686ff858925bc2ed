#pragma once

// The simulated units of one station process, sim:1 to sim:10, made when a port first opens them and kept
// for the life of the process, as units on a bench stay powered between searches: a unit keeps its chip,
// its download and its mode (boot, upgraded) when its port is closed and opened again.

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "sim/simulated_port.h"
#include "simunits/simulated_port_name.h"

namespace tamselgp::simunits {

class UnitBench {
 public:
  /// The port of the unit `spec` names, opened for one user. The unit is made on first use with the spec's
  /// faults; a later use with another fault list gives it those faults (SimulatedUnit::SetBehaviour). Null,
  /// with the reason in `error`, when the unit is open on another port already or has dropped its line.
  sim::SimulatedPort* Open(const SimulatedPortSpec& spec, std::string& error);
  /// Closes the unit's port and frees it for the next user.
  void Close(int unit);
  /// Lets the unit's clock catch up with the real time that passed since it last did, so that its flash
  /// work (the timing model) takes real time.
  void CatchUp(int unit);

  /// Unit N once it has been made, else null.
  const sim::SimulatedUnit* Unit(int unit) const;

 private:
  struct Slot {
    std::unique_ptr<sim::SimulatedUnit> unit;
    std::unique_ptr<sim::SimulatedPort> port;
    std::string faults;  // the fault list the unit has now
    bool inUse{false};
    std::chrono::steady_clock::time_point caughtUp;
  };
  Slot& At(int unit) { return slots_.at(static_cast<std::size_t>(unit - 1)); }

  std::array<Slot, kSimulatedUnitCount> slots_;
};

}  // namespace tamselgp::simunits
