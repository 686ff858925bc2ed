#pragma once

// The port list the station offers when no "ConfigKvd.ini" names its ports: the system's serial ports, and
// after them, only when asked, simulated units of the station's own process.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/port_catalog.h"

namespace tamselgp::simunits {

/// The environment variable that asks for simulated units in the port list: a number from 1 to 10.
inline constexpr const char* kSimulatedUnitsVariable = "TAMSELGP_SIMULATED_UNITS";

/// The system's ports (from another catalog) followed by "sim:1" to "sim:N", at most ten in all: the
/// simulated units fill the places the real ports leave and never take one of theirs.
class SimulatedUnitsCatalog final : public platform::PortCatalog {
 public:
  /// `asked` is the value of TAMSELGP_SIMULATED_UNITS (nothing when it is not set). A value that is not a
  /// number from 1 to 10 adds no unit and is named among the refused ports, so that the pane says so.
  SimulatedUnitsCatalog(platform::PortCatalog& system, std::optional<std::string> asked);

  std::vector<std::string> UsablePorts() override;
  std::vector<platform::RefusedPort> RefusedPorts() const override;

  /// The number of simulated units asked for: 0 when none or when the value is refused.
  int Asked() const { return count_; }

 private:
  platform::PortCatalog& system_;
  int count_{0};
  std::optional<platform::RefusedPort> refusedValue_;
};

/// TAMSELGP_SIMULATED_UNITS as the process has it, or nothing.
std::optional<std::string> SimulatedUnitsAsked();

}  // namespace tamselgp::simunits
