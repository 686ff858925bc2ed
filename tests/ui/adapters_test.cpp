#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocale>
#include <QTest>
#include <QTime>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qtports/qt_clock.h"
#include "qtports/qt_port_catalog.h"
#include "qtports/qt_serial_port.h"
#include "support/port_alias.h"
#include "support/raw_pty.h"

namespace tamselgp::qtports {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// A safety net only: every wait ends as soon as its condition holds.
constexpr int kDeadlineMs = 20000;

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "ui_adapter_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

bool WaitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, kDeadlineMs);
}

/// Runs the event loop for a while so that late or repeated events would show.
void LetEventsArrive() {
  QTest::qWait(200);
}

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

/// A pseudo-terminal whose master plays the programmer unit; its slave, under a name of the test's own (so
/// that no other process's port lock can decide the test), is the port under test.
class Pty {
 public:
  Pty() {
    std::string path;
    master_ = testing::OpenRawPtyMaster(path);
    if (master_ >= 0) alias_.emplace(path);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty() { CloseMaster(); }

  /// The port's name, empty when the terminal or its name could not be made.
  std::string Path() const { return alias_ ? alias_->Path() : std::string(); }
  int Master() const { return master_; }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  bool Send(const Bytes& bytes) {
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  /// Reads at the master until `count` bytes have come or the deadline passes.
  Bytes Receive(std::size_t count) {
    Bytes got;
    WaitFor([&] {
      std::array<std::uint8_t, 4096> chunk{};
      const ssize_t n = ::read(master_, chunk.data(), chunk.size());
      if (n > 0) got.insert(got.end(), chunk.begin(), chunk.begin() + n);
      return got.size() >= count;
    });
    return got;
  }

 private:
  int master_{-1};
  std::optional<testing::PortAlias> alias_;
};

class Recorder final : public platform::SerialPortListener {
 public:
  explicit Recorder(const QtSerialPort& port) : port_(port) {}
  Bytes received;
  int receiveErrors{0};
  int hangUps{0};
  bool openAtHangUp{false};
  std::string hangUpReason;

  void OnReceive(std::span<const std::uint8_t> bytes) override {
    received.insert(received.end(), bytes.begin(), bytes.end());
  }
  void OnReceiveError() override { ++receiveErrors; }
  void OnHangUp(const std::string& reason) override {
    ++hangUps;
    hangUpReason = reason;
    openAtHangUp = port_.IsOpen();
  }

 private:
  const QtSerialPort& port_;
};

class QtSerialPortOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_FALSE(unit.Path().empty());
    port.SetListener(&events);
    port.SetName(unit.Path());
  }

  Pty unit;
  QtSerialPort port;
  Recorder events{port};
};

TEST_F(QtSerialPortOnPty, Open_AppliesLineSettingsAndRaisesNoEvent) {
  ASSERT_TRUE(port.Open());
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.Name(), unit.Path());

  termios line{};  // the master reports the settings of its slave
  ASSERT_EQ(tcgetattr(unit.Master(), &line), 0);
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B1000000));
  EXPECT_EQ(cfgetispeed(&line), static_cast<speed_t>(B1000000));
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_NE(line.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(line.c_cflag & PARENB, 0u);
  EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF | INPCK), 0u);

  LetEventsArrive();
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  LetEventsArrive();
  EXPECT_EQ(events.receiveErrors, 0);
  EXPECT_EQ(events.hangUps, 0);
  EXPECT_TRUE(events.received.empty());
}

TEST_F(QtSerialPortOnPty, Bytes_ArriveIntactInBothDirections) {
  ASSERT_TRUE(port.Open());
  const Bytes fromUnit = Pattern(5000);
  ASSERT_TRUE(unit.Send(fromUnit));
  ASSERT_TRUE(WaitFor([&] { return events.received.size() >= fromUnit.size(); }));
  EXPECT_EQ(events.received, fromUnit);

  const Bytes toUnit = Pattern(6144);
  ASSERT_TRUE(port.Write(toUnit));
  EXPECT_EQ(unit.Receive(toUnit.size()), toUnit);
  EXPECT_EQ(events.receiveErrors, 0);
  EXPECT_EQ(events.hangUps, 0);
}

TEST_F(QtSerialPortOnPty, FarSideCloses_OneHangUpOnAClosedPortThenSilence) {
  ASSERT_TRUE(port.Open());
  const Bytes last{0x7E, 0x01, 0x02, 0x7E};
  ASSERT_TRUE(unit.Send(last));
  ASSERT_TRUE(WaitFor([&] { return events.received.size() >= last.size(); }));
  unit.CloseMaster();

  ASSERT_TRUE(WaitFor([&] { return events.hangUps > 0; }));
  EXPECT_FALSE(events.openAtHangUp);
  // The system gives no reason of its own for a read that returns nothing: the repetition is named.
  EXPECT_TRUE(events.hangUpReason.starts_with("reading failed twice with no data in between (")) << events.hangUpReason;
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.Write(last));

  const int errorsAtHangUp = events.receiveErrors;
  EXPECT_LE(errorsAtHangUp, 1);  // at most the first read error, before it repeated
  LetEventsArrive();
  EXPECT_EQ(events.hangUps, 1);
  EXPECT_EQ(events.receiveErrors, errorsAtHangUp);

  // A rescan opens the same port object on the next unit.
  Pty next;
  port.SetName(next.Path());
  ASSERT_TRUE(port.Open());
  const Bytes hello{0x55, 0xAA};
  ASSERT_TRUE(next.Send(hello));
  ASSERT_TRUE(WaitFor([&] { return events.received.size() >= last.size() + hello.size(); }));
  EXPECT_EQ(Bytes(events.received.begin() + static_cast<std::ptrdiff_t>(last.size()), events.received.end()), hello);
  EXPECT_EQ(events.hangUps, 1);
}

TEST_F(QtSerialPortOnPty, Open_FailsQuietlyWhereNoPortCanBeOpened_AndSaysWhy) {
  QtSerialPort holder;
  holder.SetName(unit.Path());
  ASSERT_TRUE(holder.Open());
  EXPECT_EQ(holder.OpenError(), "");
  const struct {
    const char* what;
    std::string name;
    std::string reason;  // QSerialPort's errorString()
  } rows[] = {
      {"no such device", "/dev/tamselgp-no-such-port", "No such file or directory"},
      {"empty name", "", "Is a directory"},  // QSerialPort opens "/dev/" + the name
      {"held by another port", unit.Path(), "Permission error while locking the device"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    port.SetName(row.name);
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.OpenError(), row.reason);
    EXPECT_FALSE(port.Write(Bytes{1}));
  }
  LetEventsArrive();
  EXPECT_EQ(events.receiveErrors, 0);
  EXPECT_EQ(events.hangUps, 0);

  // The reason is that of the last open: one that succeeds clears it.
  holder.Close();
  port.SetName(unit.Path());
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(port.OpenError(), "");
}

TEST(QtReadErrorFilter, RepeatedReadErrorWithoutDataIsAHangUp) {
  using Verdict = ReadErrorFilter::Verdict;
  // 'd' data arrived, 'e' a read error, 'r' the port reopened; expected verdicts of the errors in order.
  const struct {
    const char* events;
    std::vector<Verdict> verdicts;
  } rows[] = {
      {"e", {Verdict::ReceiveError}},
      {"ee", {Verdict::ReceiveError, Verdict::HangUp}},
      {"ede", {Verdict::ReceiveError, Verdict::ReceiveError}},
      {"dedede", {Verdict::ReceiveError, Verdict::ReceiveError, Verdict::ReceiveError}},
      {"ere", {Verdict::ReceiveError, Verdict::ReceiveError}},
      {"edee", {Verdict::ReceiveError, Verdict::ReceiveError, Verdict::HangUp}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.events);
    ReadErrorFilter filter;
    std::vector<Verdict> verdicts;
    for (const char* e = row.events; *e != '\0'; ++e) {
      if (*e == 'd') filter.DataArrived();
      if (*e == 'r') filter.Reset();
      if (*e == 'e') verdicts.push_back(filter.ReadErrorArrived());
    }
    EXPECT_EQ(verdicts, row.verdicts);
  }
}

TEST(QtPortCatalog, KeepsUsbSerialNamesInNaturalOrder) {
  const struct {
    const char* what;
    QStringList names;
    QStringList kept;
  } rows[] = {
      {"numbers compare as numbers", {"ttyUSB10", "ttyUSB2", "ttyUSB1"}, {"ttyUSB1", "ttyUSB2", "ttyUSB10"}},
      {"ACM before USB", {"ttyUSB0", "ttyACM1", "ttyACM0"}, {"ttyACM0", "ttyACM1", "ttyUSB0"}},
      {"other ports dropped",
       {"ttyS0", "ttyAMA0", "ttyUSB3", "rfcomm0", "pts/4", "ttyUSB", "ttyUSBx1", "ttyusb1", "xttyUSB1"},
       {"ttyUSB3"}},
      {"duplicates once", {"ttyACM2", "ttyACM2"}, {"ttyACM2"}},
      {"nothing", {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(UsbSerialPortNames(row.names), row.kept);
  }
}

TEST(QtPortCatalog, KeepsOnlyPortsThatOpenAndLeavesThemClosed_NamingWhyTheOthersDidNot) {
  EnsureApplication();
  Pty free;
  Pty held;
  QtSerialPort holder;
  holder.SetName(held.Path());
  ASSERT_TRUE(holder.Open());
  const QString freePath = QString::fromStdString(free.Path());

  std::vector<platform::RefusedPort> refused;
  EXPECT_EQ(OpenablePorts({freePath, "/dev/tamselgp-no-such-port", QString::fromStdString(held.Path())}, &refused),
            QStringList{freePath});
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].name, "/dev/tamselgp-no-such-port");
  EXPECT_EQ(refused[0].reason, "No such file or directory");
  EXPECT_EQ(refused[1].name, held.Path());
  EXPECT_EQ(refused[1].reason, "Permission error while locking the device");

  QtSerialPort after;
  after.SetName(free.Path());
  EXPECT_TRUE(after.Open());
}

TEST(QtClock, TimeFormatLosesOnlyItsZone) {
  const struct {
    QString format;
    QString expected;
  } rows[] = {
      {"HH:mm:ss t", "HH:mm:ss"},
      {"h:mm:ss AP t", "h:mm:ss AP"},
      {"t HH:mm:ss", "HH:mm:ss"},
      {"t APh:mm:ss", "APh:mm:ss"},
      {"tAPh:mm:ss", "APh:mm:ss"},
      {"H:mm:ss (t)", "H:mm:ss"},
      {"APh:mm:ss [t]", "APh:mm:ss"},
      {"h:mm:ss AP, t", "h:mm:ss AP"},
      {"HH:mm:ss tttt", "HH:mm:ss"},
      {"HH:mm t:ss", "HH:mm:ss"},
      {QString::fromUtf8("h:mm:ss\u202FAP\u00A0t"), QString::fromUtf8("h:mm:ss\u202FAP")},
      {"HH 'o''clock' t", "HH 'o''clock'"},
      {"'kl'. HH:mm:ss t", "'kl'. HH:mm:ss"},
      {"H 'h' mm 'min' ss 's' t", "H 'h' mm 'min' ss 's'"},
      {"'at' HH:mm 'tt'", "'at' HH:mm 'tt'"},
      {"HH:mm:ss", "HH:mm:ss"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format.toStdString());
    EXPECT_EQ(TimeFormatWithoutZone(row.format), row.expected);
  }
}

TEST(QtClock, TextsReadBackInTheSystemFormats) {
  EnsureApplication();
  QtClock clock;
  const QLocale system = QLocale::system();
  const QString date = QString::fromStdString(clock.ShortDate());
  const QString time = QString::fromStdString(clock.LongTime());
  EXPECT_TRUE(system.toDate(date, QLocale::ShortFormat).isValid()) << date.toStdString();
  const QString timeFormat = TimeFormatWithoutZone(system.timeFormat(QLocale::LongFormat));
  EXPECT_TRUE(system.toTime(time, timeFormat).isValid()) << time.toStdString();
}

}  // namespace
}  // namespace tamselgp::qtports
