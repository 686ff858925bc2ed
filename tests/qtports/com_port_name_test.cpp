// A port name as the user gives it (in "ConfigKvd.ini", --ports or the port box) reaches the same device
// through QSerialPort and through our QtSerialPort, written to for real. Windows: "COM3", and "COM10" and
// above, which Windows opens only as "\\.\COM10" (Qt puts that before a name beginning "COM"), also given
// so. Linux: a device path, and the bare name Qt puts "/dev/" before.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSerialPort>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qtports/qt_serial_port.h"
#include "support/qt_core_app.h"
#ifdef _WIN32
#include "pty_com_ports.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include "support/raw_pty.h"
#endif

namespace tamselgp::qtports {
namespace {

constexpr int kMostWriteRounds = 1000;

/// The name given, and the device it must reach.
struct NamedPort {
  std::string given;
  std::string device;
  bool qtAlone{true};  // false: QSerialPort by itself does not open the name (QtSerialPort mends it)
};

/// Opens the name through QSerialPort, writes `bytes` and closes; why not, empty when written.
std::string WriteThroughQSerialPort(const std::string& name, const std::string& bytes) {
  QSerialPort port(QString::fromStdString(name));
  if (!port.open(QIODevice::ReadWrite)) return "open: " + port.errorString().toStdString();
  if (port.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    return "write: " + port.errorString().toStdString();
  }
  for (int round = 0; round < kMostWriteRounds && port.bytesToWrite() > 0; ++round) port.waitForBytesWritten(10);
  return port.bytesToWrite() == 0 ? std::string() : "the bytes were not sent";
}

/// The same through our QtSerialPort, whose writes the event loop sends.
std::string WriteThroughQtSerialPort(const std::string& name, const std::string& bytes) {
  QtSerialPort port;
  port.SetName(name);
  if (!port.Open()) return "open: " + port.OpenError();
  if (!port.Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) return "write refused";
  for (int round = 0; round < kMostWriteRounds && port.BytesToWrite() > 0; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  const bool sent = port.BytesToWrite() == 0;
  port.Close();
  return sent ? std::string() : "the bytes were not sent";
}

TEST(PortNameTest, EachFormOfANameOpensAndWritesTheSamePort) {
  testing::CoreApp();
#ifdef _WIN32
  const testing::PtyComPorts ports({"com3", "com10"});
  if (!ports.Unavailable().empty()) GTEST_SKIP() << ports.Unavailable();
  // Qt puts "\\.\" only before "COM" in capitals: by itself it looks for a file "com10".
  const std::vector<NamedPort> cases = {
      {"COM3", "com3"},          {"\\\\.\\COM3", "com3"},   {"COM10", "com10"},
      {"\\\\.\\COM10", "com10"}, {"com10", "com10", false},
  };
  const auto received = [&](const std::string& device, std::size_t bytes) { return ports.Received(device, bytes); };
#else
  std::string slave;
  const int master = testing::OpenRawPtyMaster(slave);
  ASSERT_GE(master, 0);
  ASSERT_TRUE(slave.starts_with("/dev/")) << slave;
  // Held open here too, so what the port was sent stays readable at the master after each close.
  const int heldSlave = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(heldSlave, 0);
  const std::vector<NamedPort> cases = {{slave, "pty"}, {slave.substr(5), "pty"}};
  std::string fromPty;
  const auto received = [&](const std::string&, std::size_t bytes) {
    char buffer[256];
    for (int round = 0; round < kMostWriteRounds && fromPty.size() < bytes; ++round) {
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got > 0) fromPty.append(buffer, static_cast<std::size_t>(got));
      if (got <= 0) ::usleep(1000);
    }
    return fromPty;
  };
#endif
  std::map<std::string, std::string> sent;  // by device, everything written to it so far
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const NamedPort& c = cases[i];
    SCOPED_TRACE(c.given);
    const std::string viaQt = "<" + std::to_string(i) + " through QSerialPort>";
    const std::string viaOurs = "<" + std::to_string(i) + " through QtSerialPort>";
    if (c.qtAlone) {
      EXPECT_EQ(WriteThroughQSerialPort(c.given, viaQt), "");
      sent[c.device] += viaQt;
    } else {
      EXPECT_NE(WriteThroughQSerialPort(c.given, viaQt), "") << "Qt by itself now opens it: QtPortName may go";
    }
    EXPECT_EQ(WriteThroughQtSerialPort(c.given, viaOurs), "");
    sent[c.device] += viaOurs;
    EXPECT_EQ(received(c.device, sent[c.device].size()), sent[c.device]);
  }
#ifndef _WIN32
  ::close(heldSlave);
  ::close(master);
#endif
}

}  // namespace
}  // namespace tamselgp::qtports
