#include "simunits/station_serial_port.h"

#include <chrono>

namespace tamselgp::simunits {

StationSerialPort::StationSerialPort(UnitBench& bench) : bench_(bench) {
  delivery_.setSingleShot(true);
  QObject::connect(&delivery_, &QTimer::timeout, &delivery_, [this] { Deliver(); });
}

StationSerialPort::~StationSerialPort() {
  listener_ = nullptr;
  CloseSimulated();
}

bool StationSerialPort::Open() {
  if (IsOpen()) return true;
  openError_.clear();
  if (!IsSimulatedPortName(name_)) {
    real_.SetName(name_);
    if (real_.Open()) return true;
    openError_ = real_.OpenError();
    return false;
  }
  const SimulatedPortSpec parsed = ReadSimulatedPortName(name_);
  if (!parsed.error.empty()) {
    openError_ = parsed.error;
    return false;
  }
  simulated_ = bench_.Open(parsed, openError_);
  if (simulated_ == nullptr) return false;
  unit_ = parsed.unit;
  simulated_->SetListener(listener_);
  return true;
}

void StationSerialPort::Close() {
  CloseSimulated();
  real_.Close();
}

void StationSerialPort::CloseSimulated() {
  delivery_.stop();
  if (simulated_ == nullptr) return;
  simulated_ = nullptr;
  bench_.Close(unit_);
  unit_ = 0;
}

bool StationSerialPort::IsOpen() const {
  return simulated_ != nullptr ? simulated_->IsOpen() : real_.IsOpen();
}

bool StationSerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (simulated_ == nullptr) return real_.Write(bytes);
  // The unit's clock first catches up, so that the flash work of this request starts now.
  bench_.CatchUp(unit_);
  if (!simulated_->Write(bytes)) return false;
  ScheduleDelivery();
  return true;
}

void StationSerialPort::SetListener(platform::SerialPortListener* listener) {
  listener_ = listener;
  real_.SetListener(listener);
  if (simulated_ != nullptr) simulated_->SetListener(listener);
}

std::string StationSerialPort::DeviceIdentity(const std::string& name) const {
  if (!IsSimulatedPortName(name)) return real_.DeviceIdentity(name);
  const SimulatedPortSpec parsed = ReadSimulatedPortName(name);
  return parsed.error.empty() ? SimulatedPortName(parsed.unit) : std::string();
}

qint64 StationSerialPort::BytesToWrite() const {
  return simulated_ != nullptr ? 0 : real_.BytesToWrite();
}

void StationSerialPort::ScheduleDelivery() {
  if (simulated_ == nullptr) return;
  const std::optional<std::chrono::microseconds> due = simulated_->NextDueIn();
  if (!due) return;
  // Whole milliseconds, rounded up: an answer is never delivered before its work is done.
  const auto ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*due).count());
  if (delivery_.isActive() && delivery_.remainingTime() <= ms) return;
  delivery_.start(ms);
}

void StationSerialPort::Deliver() {
  if (simulated_ == nullptr) return;
  bench_.CatchUp(unit_);
  // The listener may write, or close this port, while it hears an answer.
  simulated_->Deliver();
  if (simulated_ == nullptr) return;
  if (!simulated_->IsOpen()) {
    // The unit dropped its line and the hang-up has been told: the port is closed, the unit free.
    CloseSimulated();
    return;
  }
  ScheduleDelivery();
}

}  // namespace tamselgp::simunits
