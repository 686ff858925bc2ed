#include "qtports/qt_serial_port.h"

#include <QByteArray>
#include <QString>
#include <algorithm>

namespace tamselgp::qtports {

namespace {

/// Sets a flag for the life of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  ~FlagScope() { flag_ = false; }

 private:
  bool& flag_;
};

/// The port's own account of its last error; Qt leaves it empty for some failures.
std::string FailureText(const QSerialPort& port) {
  const QString text = port.errorString().trimmed();
  return text.isEmpty() ? std::string("no reason given") : text.toStdString();
}

/// The name as QSerialPort is to take it. On Windows, Qt puts "\\.\" (which COM10 and above need) only
/// before a name beginning "COM" in capitals; port names ignore case there, so "com10" is given as "COM10"
/// rather than left to name a file in the current folder ("File not found."). Other names pass as they are.
QString QtPortName(const std::string& name) {
  QString qtName = QString::fromStdString(name);
#ifdef _WIN32
  const bool comName = qtName.size() > 3 && qtName.startsWith(u"COM", Qt::CaseInsensitive) &&
                       std::all_of(qtName.begin() + 3, qtName.end(), [](QChar c) { return c.isDigit(); });
  if (comName) qtName = qtName.toUpper();
#endif
  return qtName;
}

}  // namespace

PortErrorEffect EffectOfError(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::ReadError:
      return PortErrorEffect::ReadError;
    case QSerialPort::ResourceError:
    case QSerialPort::PermissionError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::UnknownError:
    // A write the system refused is lost: the unit and the station are out of step, and on both platforms it
    // is how a device that has gone meets the next request.
    case QSerialPort::WriteError:
      return PortErrorEffect::HangUp;
    case QSerialPort::NoError:
    // Raised only by opening a port that is open, which the adapter never does.
    case QSerialPort::OpenError:
    // A setting or control line the device refuses (DTR on a pseudo-terminal): the line itself still works.
    case QSerialPort::UnsupportedOperationError:
    // Raised only by the blocking waits, which the adapter never makes.
    case QSerialPort::TimeoutError:
    case QSerialPort::NotOpenError:
      return PortErrorEffect::None;
  }
  return PortErrorEffect::HangUp;  // an error a later Qt adds: the port is not trusted further
}

ReadErrorFilter::Verdict ReadErrorFilter::ReadErrorArrived() {
  if (errorPending_) return Verdict::HangUp;
  errorPending_ = true;
  return Verdict::ReceiveError;
}

QtSerialPort::QtSerialPort() {
  QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { HandleReadyRead(); });
  QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                   [this](QSerialPort::SerialPortError error) { HandleError(error); });
}

QtSerialPort::~QtSerialPort() {
  listener_ = nullptr;
  CloseQuietly();
  port_.disconnect();
}

bool QtSerialPort::Open() {
  if (port_.isOpen()) return true;
  FlagScope quiet(quiet_);
  readErrors_.Reset();
  port_.setPortName(QtPortName(name_));
  openError_.clear();
  if (!port_.open(QIODevice::ReadWrite)) {
    openError_ = FailureText(port_);
    port_.clearError();
    return false;
  }
  if (!ApplyLineSettings()) {
    openError_ = FailureText(port_);
    port_.close();
    port_.clearError();
    return false;
  }
  // DTR and RTS are held inactive where the device has them. On pseudo-terminals these ioctls fail
  // ("Inappropriate ioctl for device"), which says nothing about the link, so the result is not a verdict.
  port_.setDataTerminalReady(false);
  port_.setRequestToSend(false);
  port_.clearError();
  return true;
}

bool QtSerialPort::ApplyLineSettings() {
  return port_.setBaudRate(platform::kBaudRate) && port_.setDataBits(QSerialPort::Data8) &&
         port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::TwoStop) &&
         port_.setFlowControl(QSerialPort::NoFlowControl);
}

void QtSerialPort::Close() {
  CloseQuietly();
}

void QtSerialPort::CloseQuietly() {
  if (!port_.isOpen()) return;
  FlagScope quiet(quiet_);
  port_.close();
  port_.clearError();
  readErrors_.Reset();
}

bool QtSerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (!port_.isOpen()) return false;
  if (bytes.empty()) return true;
  const auto size = static_cast<qint64>(bytes.size());
  return port_.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
}

void QtSerialPort::HandleReadyRead() {
  const QByteArray data = port_.readAll();
  if (data.isEmpty()) return;
  readErrors_.DataArrived();
  if (listener_ == nullptr) return;
  listener_->OnReceive(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                                     static_cast<std::size_t>(data.size())));
}

void QtSerialPort::HandleError(QSerialPort::SerialPortError error) {
  // While the station opens or closes the port, errors are its own doing: an open that fails (another program
  // holds the port: PermissionError) is told by Open's result and OpenError(), never as a hang-up.
  if (quiet_ || !port_.isOpen()) return;
  switch (EffectOfError(error)) {
    case PortErrorEffect::HangUp:
      HangUp(FailureText(port_));
      break;
    case PortErrorEffect::ReadError:
      if (readErrors_.ReadErrorArrived() == ReadErrorFilter::Verdict::HangUp) {
        // Qt's text is then what the system said of the last call on a terminal that has hung up (a read that
        // returned nothing leaves no reason of its own), so the repetition itself is named too.
        HangUp("reading failed twice with no data in between (" + FailureText(port_) + ")");
      } else if (listener_ != nullptr) {
        listener_->OnReceiveError();
      }
      break;
    case PortErrorEffect::None:
      break;
  }
}

void QtSerialPort::HangUp(const std::string& reason) {
  // Closing stops Qt's repeated notifications before the listener hears of it.
  CloseQuietly();
  if (listener_ != nullptr) listener_->OnHangUp(reason);
}

}  // namespace tamselgp::qtports
