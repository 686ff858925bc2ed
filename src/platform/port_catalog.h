#pragma once

#include <string>
#include <vector>

namespace tamselgp::platform {

/// The serial ports the system offers for programmer units, in a stable order, each one
/// known to open at the time of the call.
class PortCatalog {
 public:
  virtual ~PortCatalog() = default;
  virtual std::vector<std::string> UsablePorts() = 0;
};

}  // namespace tamselgp::platform
