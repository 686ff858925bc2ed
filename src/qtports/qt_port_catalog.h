#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "platform/port_catalog.h"

namespace tamselgp::qtports {

/// The serial ports of this system that programmer units can use, each test-opened at the time of the call.
/// Linux: the USB serial ports (ttyUSB*, ttyACM*) that QSerialPortInfo lists, in natural name order.
/// Windows: the ports of the value names beginning "\Device\VCP" under
/// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, in the order the registry gives them.
class QtPortCatalog final : public platform::PortCatalog {
 public:
  std::vector<std::string> UsablePorts() override;
  std::vector<platform::RefusedPort> RefusedPorts() const override { return refused_; }

 private:
  std::vector<platform::RefusedPort> refused_;
};

/// The USB serial port names among `names` ("ttyUSB" or "ttyACM" followed by digits), sorted by prefix and
/// then by number, so that ttyUSB2 comes before ttyUSB10.
QStringList UsbSerialPortNames(const QStringList& names);

/// The ports among `names` that open for reading and writing now (each is closed again), in the same order.
/// The others go to `refused` when given, each with QSerialPort's errorString().
QStringList OpenablePorts(const QStringList& names, std::vector<platform::RefusedPort>* refused = nullptr);

}  // namespace tamselgp::qtports
