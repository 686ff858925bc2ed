#include <windows.h>

#include <QString>

#include "qtports/qt_port_catalog.h"

namespace tamselgp::qtports {

namespace {

constexpr wchar_t kSerialCommKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
/// Value names of the virtual COM ports of the units' USB bridges; case counts.
constexpr QStringView kVcpValuePrefix = u"\\Device\\VCP";

/// Registry data of type REG_SZ, which may or may not hold its terminating null.
QString RegistryText(const std::vector<wchar_t>& data, DWORD bytes) {
  QString text = QString::fromWCharArray(data.data(), static_cast<qsizetype>(bytes / sizeof(wchar_t)));
  const qsizetype end = text.indexOf(QChar(u'\0'));
  if (end >= 0) text.truncate(end);
  return text;
}

/// The port names (such as COM5) of the VCP values, in the registry's order. The registry API is used
/// directly: QSettings takes the backslashes of value names such as "\Device\VCP0" for key separators.
QStringList VcpPortNames() {
  QStringList ports;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return ports;
  DWORD valueCount = 0;
  DWORD maxNameChars = 0;
  DWORD maxDataBytes = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount, &maxNameChars,
                       &maxDataBytes, nullptr, nullptr) == ERROR_SUCCESS) {
    std::vector<wchar_t> name(maxNameChars + 1);
    std::vector<wchar_t> data(maxDataBytes / sizeof(wchar_t) + 1);
    for (DWORD index = 0; index < valueCount; ++index) {
      DWORD nameChars = static_cast<DWORD>(name.size());
      DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
      DWORD type = 0;
      if (RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()),
                        &dataBytes) != ERROR_SUCCESS) {
        continue;
      }
      if (type != REG_SZ) continue;
      if (!QString::fromWCharArray(name.data(), static_cast<qsizetype>(nameChars)).startsWith(kVcpValuePrefix)) {
        continue;
      }
      ports.append(RegistryText(data, dataBytes));
    }
  }
  RegCloseKey(key);
  return ports;
}

}  // namespace

std::vector<std::string> QtPortCatalog::UsablePorts() {
  refused_.clear();
  std::vector<std::string> ports;
  for (const QString& name : OpenablePorts(VcpPortNames(), &refused_)) ports.push_back(name.toStdString());
  return ports;
}

}  // namespace tamselgp::qtports
