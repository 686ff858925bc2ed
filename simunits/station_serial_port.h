#pragma once

// The serial port of a station channel in the front-ends: a real port (QSerialPort) under an ordinary name,
// a simulated unit of the process's bench under a "sim:N" name. Which one is decided at each Open.

#include <QTimer>
#include <string>

#include "platform/serial_port.h"
#include "qtports/qt_serial_port.h"
#include "simunits/unit_bench.h"

namespace tamselgp::simunits {

/// Lives on the GUI thread. A simulated unit's answers reach the listener from the Qt event loop, never
/// inside Write, as a real port's do: each write is handed to the unit at once and what it answers is
/// delivered by a zero timer, or, while the unit's flash work lasts (the timing model), once it is done.
class StationSerialPort final : public platform::SerialPort {
 public:
  explicit StationSerialPort(UnitBench& bench);
  StationSerialPort(const StationSerialPort&) = delete;
  StationSerialPort& operator=(const StationSerialPort&) = delete;
  ~StationSerialPort() override;

  void SetName(const std::string& name) override { name_ = name; }
  std::string Name() const override { return name_; }
  /// A "sim:" name opens its simulated unit, or fails with what is wrong with the name; any other name
  /// opens the serial port (QtSerialPort).
  bool Open() override;
  std::string OpenError() const override { return openError_; }
  void Close() override;
  bool IsOpen() const override;
  bool Write(std::span<const std::uint8_t> bytes) override;
  void SetListener(platform::SerialPortListener* listener) override;
  /// A "sim:" name leads to its unit ("sim:2?fault=silent" is "sim:2"), or to none when it names no unit; any
  /// other name to the serial device the system knows under it (QtSerialPort).
  std::string DeviceIdentity(const std::string& name) const override;
  /// Bytes handed to Write that have not been sent yet; a simulated unit takes them at once.
  qint64 BytesToWrite() const;
  /// True while a simulated unit is open on this port.
  bool Simulated() const { return simulated_ != nullptr; }

 private:
  void Deliver();
  void ScheduleDelivery();
  void CloseSimulated();

  UnitBench& bench_;
  qtports::QtSerialPort real_;
  std::string name_;
  std::string openError_;
  platform::SerialPortListener* listener_{nullptr};
  sim::SimulatedPort* simulated_{nullptr};
  int unit_{0};
  QTimer delivery_;
};

}  // namespace tamselgp::simunits
