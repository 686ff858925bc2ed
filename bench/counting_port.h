#pragma once

// A serial port that counts what passes through it, put between the station and its real port: every
// write is one request, and the bytes each way are what the line carries.

#include <cstdint>
#include <span>
#include <string>

#include "platform/serial_port.h"

namespace tamselgp::bench {

struct PortCounts {
  std::uint64_t requests{0};       // writes of the station, one frame each
  std::uint64_t bytesSent{0};      // frames as written: delimiters, escapes and trailer included
  std::uint64_t bytesReceived{0};  // everything the unit sent
};

class CountingPort final : public platform::SerialPort, private platform::SerialPortListener {
 public:
  explicit CountingPort(platform::SerialPort& inner) : inner_(inner) { inner_.SetListener(this); }
  CountingPort(const CountingPort&) = delete;
  CountingPort& operator=(const CountingPort&) = delete;
  ~CountingPort() override { inner_.SetListener(nullptr); }

  const PortCounts& Counts() const { return counts_; }
  void ResetCounts() { counts_ = {}; }

  void SetName(const std::string& name) override { inner_.SetName(name); }
  std::string Name() const override { return inner_.Name(); }
  bool Open() override { return inner_.Open(); }
  std::string OpenError() const override { return inner_.OpenError(); }
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }
  bool Write(std::span<const std::uint8_t> bytes) override {
    ++counts_.requests;
    counts_.bytesSent += bytes.size();
    return inner_.Write(bytes);
  }
  void SetListener(platform::SerialPortListener* listener) override { listener_ = listener; }
  std::string DeviceIdentity(const std::string& name) const override { return inner_.DeviceIdentity(name); }

 private:
  void OnReceive(std::span<const std::uint8_t> bytes) override {
    counts_.bytesReceived += bytes.size();
    if (listener_ != nullptr) listener_->OnReceive(bytes);
  }
  void OnReceiveError() override {
    if (listener_ != nullptr) listener_->OnReceiveError();
  }
  void OnHangUp(const std::string& reason) override {
    if (listener_ != nullptr) listener_->OnHangUp(reason);
  }

  platform::SerialPort& inner_;
  platform::SerialPortListener* listener_{nullptr};
  PortCounts counts_;
};

}  // namespace tamselgp::bench
