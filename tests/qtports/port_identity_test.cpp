// Which device a port name leads to, as the Qt serial adapter tells the station. Linux: every spelling of a
// pseudo-terminal's name that QSerialPort opens (a link, a path with "." or "..", another node of the device)
// leads to that terminal, written to for real. Windows (under Wine): the forms of a COM name.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdint>
#include <filesystem>
#include <string>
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

}  // namespace
}  // namespace tamselgp::qtports
