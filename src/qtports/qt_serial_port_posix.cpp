// The device behind a port name on Linux: the device number of the character device it leads to.

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

#include "qtports/qt_serial_port.h"

namespace tamselgp::qtports {
namespace {

/// The path QSerialPort opens for a name: a name that begins "/", "./" or "../" is a path as it stands, any
/// other is taken under /dev/ ("ttyUSB0" is "/dev/ttyUSB0").
std::string SystemLocation(const std::string& name) {
  if (name.starts_with('/') || name.starts_with("./") || name.starts_with("../")) return name;
  return "/dev/" + name;
}

}  // namespace

std::string SystemDeviceIdentity(const std::string& name) {
  // stat follows every link and resolves "." and "..", and two nodes of one device (a hard link, a second
  // node made with mknod) carry the same device number: a link in /dev/serial/by-id is the device it names.
  struct stat node {};
  if (::stat(SystemLocation(name).c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return {};
  return "char " + std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev));
}

}  // namespace tamselgp::qtports
