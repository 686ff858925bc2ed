// The device behind a port name on Windows: the COM port it names, as Windows takes the name.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "qtports/qt_serial_port.h"

namespace tamselgp::qtports {

std::string SystemDeviceIdentity(const std::string& name) {
  // "\\.\COM10", "COM10" and "com10" are one port: the prefix only says that a device is meant (which
  // COM10 and above need), and Windows port names ignore letter case.
  std::string_view device = name;
  if (device.starts_with("\\\\.\\")) device.remove_prefix(4);
  std::string identity(device);
  std::transform(identity.begin(), identity.end(), identity.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  const bool comName = identity.size() > 3 && identity.starts_with("COM") &&
                       std::all_of(identity.begin() + 3, identity.end(),
                                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  return comName ? identity : std::string();
}

}  // namespace tamselgp::qtports
