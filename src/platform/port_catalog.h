#pragma once

#include <string>
#include <vector>

namespace tamselgp::platform {

/// A serial port the system offers that did not open when it was tested, with the system's reason.
struct RefusedPort {
  std::string name;
  std::string reason;
};

/// The serial ports the system offers for programmer units, in a stable order, each one
/// known to open at the time of the call.
class PortCatalog {
 public:
  virtual ~PortCatalog() = default;
  virtual std::vector<std::string> UsablePorts() = 0;
  /// The ports the last UsablePorts call left out because they did not open (another program holds one,
  /// say), in the order it met them.
  virtual std::vector<RefusedPort> RefusedPorts() const = 0;
};

}  // namespace tamselgp::platform
