#include <QSerialPortInfo>

#include "qtports/qt_port_catalog.h"

namespace tamselgp::qtports {

std::vector<std::string> QtPortCatalog::UsablePorts() {
  QStringList names;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) names.append(info.portName());
  refused_.clear();
  std::vector<std::string> ports;
  for (const QString& name : OpenablePorts(UsbSerialPortNames(names), &refused_)) ports.push_back(name.toStdString());
  return ports;
}

}  // namespace tamselgp::qtports
