#include "simunits/simulated_units_catalog.h"

#include <cstdlib>

#include "simunits/simulated_port_name.h"

namespace tamselgp::simunits {
namespace {

constexpr std::size_t kPortListSize = 10;  // the station's channels

}  // namespace

SimulatedUnitsCatalog::SimulatedUnitsCatalog(platform::PortCatalog& system, std::optional<std::string> asked)
    : system_(system) {
  if (!asked || asked->empty()) return;
  const SimulatedPortSpec parsed = ReadSimulatedPortName(std::string(kSimulatedPortPrefix) + *asked);
  if (parsed.error.empty() && parsed.faults.empty() && asked->find('?') == std::string::npos) {
    count_ = parsed.unit;
    return;
  }
  refusedValue_ =
      platform::RefusedPort{std::string(kSimulatedPortPrefix) + "1 to " + std::string(kSimulatedPortPrefix) + "10",
                            std::string(kSimulatedUnitsVariable) + "=\"" + *asked + "\" is not a number from 1 to 10"};
}

std::vector<std::string> SimulatedUnitsCatalog::UsablePorts() {
  std::vector<std::string> ports = system_.UsablePorts();
  for (int unit = 1; unit <= count_ && ports.size() < kPortListSize; ++unit) ports.push_back(SimulatedPortName(unit));
  return ports;
}

std::vector<platform::RefusedPort> SimulatedUnitsCatalog::RefusedPorts() const {
  std::vector<platform::RefusedPort> refused = system_.RefusedPorts();
  if (refusedValue_) refused.push_back(*refusedValue_);
  return refused;
}

std::optional<std::string> SimulatedUnitsAsked() {
  const char* value = std::getenv(kSimulatedUnitsVariable);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace tamselgp::simunits
