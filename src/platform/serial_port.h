#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tamselgp::platform {

/// Receives the events of one serial port, on the thread that runs all program logic.
class SerialPortListener {
 public:
  virtual ~SerialPortListener() = default;
  virtual void OnReceive(std::span<const std::uint8_t> bytes) = 0;
  virtual void OnReceiveError() = 0;
  /// The port went away (unplugged, far side closed) for `reason`, in the system's words (the port adapter's
  /// error text, such as "Input/output error"); the port is already closed.
  virtual void OnHangUp(const std::string& reason) = 0;
};

/// The line of every unit: 1,000,000 baud, 8 data bits, no parity, 2 stop bits (11 bits a byte).
inline constexpr int kBaudRate = 1'000'000;
inline constexpr int kBitsPerByte = 11;

/// One serial port of a programmer channel, with the fixed line settings of the unit link
/// (kBaudRate, 8 data bits, no parity, 2 stop bits, no flow control).
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual void SetName(const std::string& name) = 0;
  virtual std::string Name() const = 0;
  virtual bool Open() = 0;
  /// Why the last Open failed, in the system's words (the port adapter's error text, such as "No such file or
  /// directory"); empty after an Open that succeeded. The station names it in the pane.
  virtual std::string OpenError() const = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  /// Hands the bytes to the port for sending and returns at once; false when the port refused them.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  virtual void SetListener(SerialPortListener* listener) = 0;
  /// The device behind `name` as the system knows it, so that two names of one device (a link to it, a path
  /// spelt with "." or "..", another node of the same device) are told to be one port: two names whose
  /// identities are equal and not empty lead to one device. Empty when the system knows no device under the
  /// name (there is none, or the port is not the system's); such names can only be compared as written.
  /// Asks the system only; opens nothing.
  virtual std::string DeviceIdentity(const std::string& name) const = 0;
};

}  // namespace tamselgp::platform
