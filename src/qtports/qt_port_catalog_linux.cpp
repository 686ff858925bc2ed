#include <QSerialPortInfo>

#include "qtports/qt_port_catalog.h"

namespace tamselgp::qtports {

std::vector<std::string> QtPortCatalog::UsablePorts() {
  QStringList names;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) names.append(info.portName());
  std::vector<std::string> ports;
  for (const QString& name : OpenablePorts(UsbSerialPortNames(names))) ports.push_back(name.toStdString());
  return ports;
}

}  // namespace tamselgp::qtports
