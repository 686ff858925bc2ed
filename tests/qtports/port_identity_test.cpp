// Which device a port name leads to, and what an error of an open port means, as the Qt serial adapter
// tells the station. Linux: every spelling of a pseudo-terminal's name that QSerialPort opens (a link, a
// path with "." or "..", another node of the device) leads to that terminal, written to for real; a port
// another program holds is an open that fails, never a hang-up. Windows (under Wine): the forms of a COM
// name. Both: the effect of each of QSerialPort's errors, and a device that goes away (a pseudo-terminal
// closed, under Wine behind a COM port), which is one hang-up with the system's reason.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "qtports/qt_serial_port.h"
#include "support/qt_core_app.h"
#include "support/temp_dir.h"
#ifdef _WIN32
#include "pty_com_ports.h"
#else
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/raw_pty.h"
#endif

namespace tamselgp::qtports {
namespace {

constexpr int kMostRounds = 2000;

/// Counts what a port tells its listener.
class Events final : public platform::SerialPortListener {
 public:
  int received{0};
  int receiveErrors{0};
  std::vector<std::string> hangUps;  // the reasons
  void OnReceive(std::span<const std::uint8_t> bytes) override { received += static_cast<int>(bytes.size()); }
  void OnReceiveError() override { ++receiveErrors; }
  void OnHangUp(const std::string& reason) override { hangUps.push_back(reason); }
};

/// Lets the event loop run for a while, so that events an open or a write set off would have arrived.
void LetEventsArrive() {
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(PortErrorEffectTest, EveryErrorThatLeavesThePortUnusableIsAHangUp) {
  using Error = QSerialPort::SerialPortError;
  const struct {
    Error error;
    PortErrorEffect effect;
  } rows[] = {
      {Error::ResourceError, PortErrorEffect::HangUp},        // Linux EIO, Windows a removed device
      {Error::PermissionError, PortErrorEffect::HangUp},      // Windows: a USB device unplugged (access denied)
      {Error::UnknownError, PortErrorEffect::HangUp},         // Windows: "device not functioning", "not connected"
      {Error::DeviceNotFoundError, PortErrorEffect::HangUp},  // the device is no longer there
      {Error::WriteError, PortErrorEffect::HangUp},           // a request lost on the way
      {Error::ReadError, PortErrorEffect::ReadError},         // a line error, unless it repeats
      {Error::NoError, PortErrorEffect::None},
      {Error::OpenError, PortErrorEffect::None},                  // only an open of an open port raises it
      {Error::UnsupportedOperationError, PortErrorEffect::None},  // DTR or RTS on a pseudo-terminal
      {Error::TimeoutError, PortErrorEffect::None},               // only the blocking waits raise it
      {Error::NotOpenError, PortErrorEffect::None},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.error));
    EXPECT_EQ(EffectOfError(row.error), row.effect);
  }
}

#ifndef _WIN32

/// A pseudo-terminal whose master plays the unit, held open at its port end too, so that what each name's
/// port wrote stays readable at the master after that port closed.
class Terminal {
 public:
  Terminal() {
    master_ = testing::OpenRawPtyMaster(path_);
    if (master_ >= 0) heldSlave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    if (heldSlave_ >= 0) ::close(heldSlave_);
    if (master_ >= 0) ::close(master_);
  }
  bool Ready() const { return heldSlave_ >= 0; }
  const std::string& Path() const { return path_; }
  /// The "N" of "/dev/pts/N".
  std::string Number() const { return path_.substr(path_.rfind('/') + 1); }

  /// Everything the master has been sent so far, once it holds at least `count` bytes or time is up.
  const std::string& Received(std::size_t count) {
    char buffer[256];
    for (int round = 0; round < kMostRounds && received_.size() < count; ++round) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) received_.append(buffer, static_cast<std::size_t>(got));
      if (got <= 0) ::usleep(1000);
    }
    return received_;
  }

 private:
  std::string path_;
  int master_{-1};
  int heldSlave_{-1};
  std::string received_;
};

/// Opens the name through QtSerialPort, writes `text` and closes; why not, empty when written.
std::string WriteThrough(const std::string& name, const std::string& text) {
  QtSerialPort port;
  port.SetName(name);
  if (!port.Open()) return "open: " + port.OpenError();
  if (!port.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})) return "write refused";
  for (int round = 0; round < kMostRounds && port.BytesToWrite() > 0; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  const bool sent = port.BytesToWrite() == 0;
  port.Close();
  return sent ? std::string() : "the bytes were not sent";
}

/// Makes the working folder `folder` for the life of the scope, as a relative port name is read from there.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder) : before_(QDir::currentPath()) {
    QDir::setCurrent(QString::fromStdString(folder.string()));
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder() { QDir::setCurrent(before_); }

 private:
  QString before_;
};

TEST(DeviceIdentityTest, EveryNameOfAPseudoTerminalLeadsToIt) {
  testing::CoreApp();
  Terminal unit;
  Terminal other;
  ASSERT_TRUE(unit.Ready());
  ASSERT_TRUE(other.Ready());
  ASSERT_TRUE(unit.Path().starts_with("/dev/pts/")) << unit.Path();
  const std::string device = SystemDeviceIdentity(unit.Path());
  ASSERT_FALSE(device.empty());

  testing::TempDir folder;
  const std::filesystem::path link = folder.path() / "ttyUSB-by-id";
  const std::filesystem::path linkToLink = folder.path() / "unit-3";
  std::filesystem::create_symlink(unit.Path(), link);
  std::filesystem::create_symlink(link, linkToLink);
  const WorkingFolder working(folder.path());
  const std::string here = folder.path().filename().string();

  const std::string n = unit.Number();
  const struct {
    const char* what;
    std::string name;
    bool write;  // also opened and written through QtSerialPort (names of its own lock file only)
  } names[] = {
      {"the path", unit.Path(), false},
      {"the name under /dev", "pts/" + n, false},
      {"a dot in the path", "/dev/pts/./" + n, true},
      {"a dot-dot in the path", "/dev/pts/../pts/" + n, true},
      {"a doubled slash", "/dev//pts/" + n, true},
      {"a symbolic link", link.string(), true},
      {"a link to the link", linkToLink.string(), true},
      {"a link relative to the working folder", "./ttyUSB-by-id", true},
      {"a link up and back down", "../" + here + "/unit-3", true},
  };
  std::string sent;
  for (const auto& name : names) {
    SCOPED_TRACE(name.what);
    EXPECT_EQ(SystemDeviceIdentity(name.name), device) << name.name;
    if (!name.write) continue;
    // QSerialPort opens the name as this same terminal: what it writes arrives at the terminal's master.
    const std::string text = std::string("<") + name.what + ">";
    EXPECT_EQ(WriteThrough(name.name, text), "");
    sent += text;
    EXPECT_EQ(unit.Received(sent.size()), sent);
  }

  const struct {
    const char* what;
    std::string name;
  } others[] = {
      {"no such device", "/dev/tamselgp-no-such-port"},
      {"a folder (an empty name is /dev/)", ""},
      {"a file that is no device", (folder.path() / "plain").string()},
      {"a dangling link", (folder.path() / "dangling").string()},
  };
  std::filesystem::create_symlink(folder.path() / "gone", folder.path() / "dangling");
  folder.Write("plain", "x");
  for (const auto& name : others) {
    SCOPED_TRACE(name.what);
    EXPECT_EQ(SystemDeviceIdentity(name.name), "");
  }
  const std::string otherDevice = SystemDeviceIdentity(other.Path());
  EXPECT_FALSE(otherDevice.empty());
  EXPECT_NE(otherDevice, device) << "two terminals are two devices";
}

TEST(DeviceIdentityTest, AnotherNodeOfTheSameDeviceLeadsToIt) {
  Terminal unit;
  ASSERT_TRUE(unit.Ready());
  struct stat node {};
  ASSERT_EQ(::stat(unit.Path().c_str(), &node), 0);
  testing::TempDir folder;
  // A node of the terminal's device number outside /dev/pts, as /dev/ttyUSB0 made again with mknod or a
  // container's own /dev holds it (the kernel opens a pseudo-terminal only through its own file system, so
  // this one is compared, not opened), and a hard link to that node: each an inode and a lock file of its own.
  const std::string copy = (folder.path() / "ttyUSB0").string();
  const std::string hardLink = (folder.path() / "unit-1").string();
  if (::mknod(copy.c_str(), S_IFCHR | 0600, node.st_rdev) != 0) {
    GTEST_SKIP() << "no device node can be made here (" << std::strerror(errno)
                 << "): that needs CAP_MKNOD and a file system without nodev";
  }
  ASSERT_EQ(::link(copy.c_str(), hardLink.c_str()), 0) << std::strerror(errno);
  const std::string device = "char " + std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev));
  EXPECT_EQ(SystemDeviceIdentity(unit.Path()), device);
  EXPECT_EQ(SystemDeviceIdentity(copy), device);
  EXPECT_EQ(SystemDeviceIdentity(hardLink), device);
}

#else

TEST(DeviceIdentityTest, EveryFormOfACOMNameLeadsToThatPort) {
  const struct {
    const char* name;
    const char* device;
  } rows[] = {
      {"COM3", "COM3"},        {"com3", "COM3"},
      {"\\\\.\\COM3", "COM3"}, {"\\\\.\\com3", "COM3"},
      {"Com10", "COM10"},      {"\\\\.\\COM10", "COM10"},
      {"COM1", "COM1"},        {"COM", ""},
      {"COM3x", ""},           {"LPT1", ""},
      {"ttyUSB0", ""},         {"", ""},
      {"\\\\.\\", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SystemDeviceIdentity(row.name), row.device);
  }
}

#endif

/// Sends a byte now and then while the event loop runs, until the port has told `events` a hang-up or time is
/// up: a unit that has gone meets the next request at the latest.
void AwaitHangUp(QtSerialPort& port, Events& events) {
  const std::uint8_t probe[] = {0xC0};
  for (int round = 0; round < kMostRounds && events.hangUps.empty(); ++round) {
    if (round % 10 == 0) port.Write(probe);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

TEST(QtSerialPortGoneTest, ADeviceThatGoesAwayIsOneHangUpWithTheSystemsReason) {
  testing::CoreApp();
#ifdef _WIN32
  // Under Wine the COM port's device is a pseudo-terminal whose both ends the helper closes.
  const testing::PtyComPorts ports({"com3"});
  if (!ports.Unavailable().empty()) GTEST_SKIP() << ports.Unavailable();
  const std::string name = "COM3";
  const auto unplug = [&] { return ports.Unplug("com3"); };
#else
  std::string device;
  int master = testing::OpenRawPtyMaster(device);
  ASSERT_GE(master, 0);
  testing::TempDir folder;  // the link names a lock file no other process uses
  const std::string name = (folder.path() / "port").string();
  std::filesystem::create_symlink(device, name);
  const auto unplug = [&] { return ::close(std::exchange(master, -1)) == 0; };
#endif
  QtSerialPort port;
  Events events;
  port.SetListener(&events);
  port.SetName(name);
  ASSERT_TRUE(port.Open()) << port.OpenError();
  LetEventsArrive();
  ASSERT_TRUE(events.hangUps.empty()) << "a port that works is no hang-up: " << events.hangUps.front();

  ASSERT_TRUE(unplug());
  AwaitHangUp(port, events);
  ASSERT_EQ(events.hangUps.size(), 1u);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_NE(events.hangUps.front(), "");
  EXPECT_NE(events.hangUps.front(), "no reason given");
  // Linux says "Input/output error"; Wine, whose port meets the gone device at the next write (WriteError),
  // "Not ready.".
  ::testing::Test::RecordProperty("reason", events.hangUps.front());
  LetEventsArrive();
  EXPECT_EQ(events.hangUps.size(), 1u) << "told once";
}

#ifndef _WIN32

TEST(QtSerialPortOpenTest, APortHeldElsewhereIsAnOpenThatFailsNeverAHangUp) {
  // Windows refuses a COM port another program holds with access denied, which QSerialPort reports as
  // PermissionError, the error an unplugged port's failing read gives; Wine lets the second open through,
  // so the case is shown here with QSerialPort's lock, whose refusal is a PermissionError too.
  testing::CoreApp();
  Terminal unit;
  ASSERT_TRUE(unit.Ready());
  testing::TempDir folder;  // the link names a lock file no other process uses
  const std::filesystem::path link = folder.path() / "port";
  std::filesystem::create_symlink(unit.Path(), link);
  const std::string name = link.string();
  QtSerialPort holder;
  Events holderEvents;
  holder.SetListener(&holderEvents);
  holder.SetName(name);
  ASSERT_TRUE(holder.Open()) << holder.OpenError();

  QtSerialPort second;
  Events secondEvents;
  second.SetListener(&secondEvents);
  second.SetName(name);
  EXPECT_FALSE(second.Open());
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.OpenError(), "Permission error while locking the device");
  LetEventsArrive();
  EXPECT_TRUE(secondEvents.hangUps.empty());
  EXPECT_EQ(secondEvents.receiveErrors, 0);

  // The holder is not disturbed by the other's attempt.
  EXPECT_TRUE(holder.IsOpen());
  EXPECT_TRUE(holderEvents.hangUps.empty());
  EXPECT_EQ(holderEvents.receiveErrors, 0);
}

#endif

}  // namespace
}  // namespace tamselgp::qtports
