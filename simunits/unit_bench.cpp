/*
 * Keeps one slot per simulated unit, numbered from 1, and lends that unit's port to one user at a
 * time. Open makes the unit and its port on first use, or gives an existing unit new behaviour
 * when the fault list differs. It then advances the unit's clock to now and opens the port. Close
 * frees the slot but keeps the unit for the next Open.
 */
#include "simunits/unit_bench.h"

namespace tamselgp::simunits {

sim::SimulatedPort* UnitBench::Open(const SimulatedPortSpec& spec, std::string& error) {
  // At uses std::array::at, so a unit outside 1 to kSimulatedUnitCount throws std::out_of_range.
  Slot& slot = At(spec.unit);
  if (slot.inUse) {
    error = "simulated unit " + std::to_string(spec.unit) + " is open on another port already";
    return nullptr;
  }
  if (!slot.unit) {
    // Seeded by its number, as unit N of tamselgp-sim with the default seed.
    slot.unit = std::make_unique<sim::SimulatedUnit>(spec.behaviour, static_cast<std::uint32_t>(spec.unit));
    slot.port = std::make_unique<sim::SimulatedPort>(*slot.unit);
    slot.faults = spec.faults;
    slot.caughtUp = std::chrono::steady_clock::now();
  } else if (slot.faults != spec.faults) {
    slot.unit->SetBehaviour(spec.behaviour);
    slot.faults = spec.faults;
  }
  CatchUp(spec.unit);
  if (!slot.port->Open()) {
    error = slot.port->OpenError();
    return nullptr;
  }
  slot.inUse = true;
  return slot.port.get();
}

void UnitBench::Close(int unit) {
  Slot& slot = At(unit);
  if (!slot.inUse) return;
  slot.port->Close();
  slot.port->SetListener(nullptr);
  slot.inUse = false;
}

void UnitBench::CatchUp(int unit) {
  Slot& slot = At(unit);
  if (!slot.port) return;
  const auto now = std::chrono::steady_clock::now();
  // Only whole microseconds are elapsed and added to caughtUp, so the sub-microsecond remainder
  // carries into the next catch-up.
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - slot.caughtUp);
  slot.port->Elapse(elapsed);
  slot.caughtUp += elapsed;
}

const sim::SimulatedUnit* UnitBench::Unit(int unit) const {
  return slots_.at(static_cast<std::size_t>(unit - 1)).unit.get();
}

}  // namespace tamselgp::simunits
