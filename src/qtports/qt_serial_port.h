#pragma once

#include <QSerialPort>
#include <string>

#include "platform/serial_port.h"

namespace tamselgp::qtports {

/// What an error QSerialPort reports on an open port means for the channel.
enum class PortErrorEffect {
  None,       // the port still works: nothing to tell
  ReadError,  // a read failed: a line error, or a hang-up when it repeats (ReadErrorFilter)
  HangUp,     // the port is unusable: the device has gone
};

/// The effect of each of QSerialPort's errors raised while the port is open. Every error that leaves the port
/// unusable is the device going away, on both platforms: Qt's Windows backend reports an unplugged USB
/// serial device as ResourceError, PermissionError (ERROR_ACCESS_DENIED) or UnknownError (ERROR_GEN_FAILURE,
/// ERROR_DEVICE_NOT_CONNECTED...), after a failed write as WriteError; Linux as ResourceError (EIO). An error
/// raised by an open that fails is that open's failure, never a hang-up: the adapter does not ask here then.
PortErrorEffect EffectOfError(QSerialPort::SerialPortError error);

/// The device behind a port name as QSerialPort would open it (platform::SerialPort::DeviceIdentity).
/// Linux: the device number of the character device the name leads to, following links ("char 136:5");
/// empty when the name leads to no character device. Windows: the device a COM name stands for.
std::string SystemDeviceIdentity(const std::string& name);

/// Tells a hang-up from a line error among the read errors of one open port. Qt reports a far side that
/// has gone (a closed pseudo-terminal, some vanishing USB adapters) not as a resource error but as a read
/// error repeated without end; a read error that repeats with no data in between is therefore a hang-up.
class ReadErrorFilter {
 public:
  enum class Verdict { ReceiveError, HangUp };

  void DataArrived() { errorPending_ = false; }
  Verdict ReadErrorArrived();
  void Reset() { errorPending_ = false; }

 private:
  bool errorPending_{false};
};

/// A programmer unit's serial port over QSerialPort, with the fixed line settings of the unit link.
/// Lives on the GUI thread; events reach the listener from the Qt event loop.
class QtSerialPort final : public platform::SerialPort {
 public:
  QtSerialPort();
  QtSerialPort(const QtSerialPort&) = delete;
  QtSerialPort& operator=(const QtSerialPort&) = delete;
  ~QtSerialPort() override;

  /// A name QSerialPort opens: "ttyUSB0", "COM3", "COM10" or "\\.\COM10" (Qt puts "\\.\" before a name
  /// beginning "COM"; "com10" is taken as "COM10" on Windows), or a full device path such as "/dev/pts/5".
  void SetName(const std::string& name) override { name_ = name; }
  std::string Name() const override { return name_; }
  /// Opens for reading and writing and applies 1,000,000 baud, 8N2, no flow control, DTR and RTS inactive.
  /// True when open.
  bool Open() override;
  /// QSerialPort's errorString() of the failed open or line setting.
  std::string OpenError() const override { return openError_; }
  void Close() override;
  bool IsOpen() const override { return port_.isOpen(); }
  /// Appends to QSerialPort's output buffer; the event loop sends it.
  bool Write(std::span<const std::uint8_t> bytes) override;
  void SetListener(platform::SerialPortListener* listener) override { listener_ = listener; }
  std::string DeviceIdentity(const std::string& name) const override { return SystemDeviceIdentity(name); }
  /// Bytes handed to Write that the event loop has not sent yet.
  qint64 BytesToWrite() const { return port_.bytesToWrite(); }

 private:
  bool ApplyLineSettings();
  void CloseQuietly();
  void HandleReadyRead();
  void HandleError(QSerialPort::SerialPortError error);
  /// Closes the port and tells the listener why (taken before closing, which clears the port's error).
  void HangUp(const std::string& reason);

  QSerialPort port_;
  std::string name_;
  std::string openError_;
  platform::SerialPortListener* listener_{nullptr};
  ReadErrorFilter readErrors_;
  /// Set while the station itself opens or closes the port: errors raised then are its own doing.
  bool quiet_{false};
};

}  // namespace tamselgp::qtports
