// Windows's port list: the values under HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM whose names begin
// "\Device\VCP" (the units' USB bridges), in the registry's order, kept when Qt opens them. Under Wine the
// test writes such values, and values that must be left out, and maps two of the ports to pseudo-terminals.
// Linux's list (USB serial ports in natural order) is tested in tests/ui/adapters_test.cpp.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSerialPort>

#include <string>
#include <vector>

#include "qtports/qt_port_catalog.h"
#include "support/qt_core_app.h"
#ifdef _WIN32
#include "pty_com_ports.h"
#endif

namespace tamselgp::qtports {
namespace {

#ifdef _WIN32
/// Values written under SERIALCOMM for the life of the object, and removed again.
class SerialCommValues {
 public:
  SerialCommValues() {
    ok_ = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, 0,
                            KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key_, nullptr) == ERROR_SUCCESS;
  }
  ~SerialCommValues() {
    for (const std::wstring& name : written_) ::RegDeleteValueW(key_, name.c_str());
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  SerialCommValues(const SerialCommValues&) = delete;
  SerialCommValues& operator=(const SerialCommValues&) = delete;

  bool Ok() const { return ok_; }

  /// A value of type `type` holding `bytes`.
  void Set(const std::wstring& name, DWORD type, const void* bytes, DWORD size) {
    written_.push_back(name);
    ok_ = ok_ && ::RegSetValueExW(key_, name.c_str(), 0, type, static_cast<const BYTE*>(bytes), size) == ERROR_SUCCESS;
  }
  /// A port name as REG_SZ, with its terminating null or without it.
  void SetText(const std::wstring& name, const std::wstring& text, bool withNull = true) {
    Set(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + (withNull ? 1 : 0)) * sizeof(wchar_t)));
  }

 private:
  HKEY key_{nullptr};
  std::vector<std::wstring> written_;
  bool ok_{false};
};

/// Qt's own reason for a port it does not open.
std::string QtRefusal(const char* name) {
  QSerialPort port(QString::fromLatin1(name));
  EXPECT_FALSE(port.open(QIODevice::ReadWrite)) << name;
  return port.errorString().toStdString();
}
#endif

TEST(PortCatalogRegistryTest, ListsTheVcpPortsThatOpenInTheRegistrysOrderAndNamesWhyOthersDoNot) {
#ifndef _WIN32
  GTEST_SKIP() << "Windows only: the port list comes from the registry there (Linux's: tests/ui/adapters_test.cpp)";
#else
  testing::CoreApp();
  const testing::PtyComPorts ports({"com4", "com11"});
  if (!ports.Unavailable().empty()) GTEST_SKIP() << ports.Unavailable();
  SerialCommValues values;
  ASSERT_TRUE(values.Ok()) << "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM cannot be written";
  const DWORD number = 4;
  values.SetText(L"\\Device\\VCP11", L"COM11");
  values.SetText(L"\\Device\\Serial7", L"COM4");  // not a unit's bridge
  values.SetText(L"\\Device\\VCP4", L"COM4");
  values.Set(L"\\Device\\VCP90", REG_DWORD, &number, sizeof number);  // not text
  values.SetText(L"\\device\\vcp93", L"COM4");                        // the prefix's case counts
  values.SetText(L"\\Device\\VCP91", L"COM91");                       // a port that does not exist
  values.SetText(L"\\Device\\VCP92", L"COM92", false);                // text without its terminating null
  ASSERT_TRUE(values.Ok());

  QtPortCatalog catalog;
  EXPECT_EQ(catalog.UsablePorts(), (std::vector<std::string>{"COM11", "COM4"}));
  const std::vector<platform::RefusedPort> refused = catalog.RefusedPorts();
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].name, "COM91");
  EXPECT_EQ(refused[0].reason, QtRefusal("COM91"));
  EXPECT_EQ(refused[1].name, "COM92");
  EXPECT_EQ(refused[1].reason, QtRefusal("COM92"));
  EXPECT_NE(refused[0].reason, "");
#endif
}

}  // namespace
}  // namespace tamselgp::qtports
