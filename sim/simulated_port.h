#pragma once

// Simulated units wired to the station in one process: a serial port whose far side is a SimulatedUnit.
// What the unit writes is queued and delivered as receive events only when Deliver() is called, so a
// handler that sends the next request never runs inside another handler.
//
// Time passes only when the test says so (Elapse). A unit slowed by the timing model has its answers due
// once its flash work is done, one request after the other; a unit without it answers at once, as before.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "sim/simulated_unit.h"

namespace tamselgp::sim {

/// How a port hands what its unit wrote to the station.
enum class Delivery {
  PerWrite,  // one receive event for each write of the unit
  Joined,    // everything queued in one receive event, several replies together, as a real driver may
};

class SimulatedPort final : public platform::SerialPort {
 public:
  explicit SimulatedPort(SimulatedUnit& unit, Delivery delivery = Delivery::PerWrite)
      : unit_(unit), delivery_(delivery) {}

  void SetName(const std::string& name) override { name_ = name; }
  std::string Name() const override { return name_; }
  /// Fails once the unit has dropped its line.
  bool Open() override;
  std::string OpenError() const override { return openError_; }
  void Close() override;
  bool IsOpen() const override { return open_; }
  bool Write(std::span<const std::uint8_t> bytes) override;
  void SetListener(platform::SerialPortListener* listener) override { listener_ = listener; }
  /// None: the unit is no device of the system, its port names compare as written.
  std::string DeviceIdentity(const std::string&) const override { return {}; }
  /// How what the unit writes from now on reaches the station.
  void SetDelivery(Delivery delivery) { delivery_ = delivery; }

  /// Delivers the queued writes that are due as receive events (one each, or all in one when joined), then
  /// the hang-up when the unit has dropped its line and nothing is left to deliver. Returns the number of
  /// events delivered.
  int Deliver();
  /// Lets time pass on the unit's side: answers whose flash work is done by then fall due.
  void Elapse(std::chrono::microseconds time) { now_ += time; }
  /// How long until the first queued write falls due on the unit's clock: zero when it is due, nothing when
  /// no write is queued (a hang-up still to report counts as due).
  std::optional<std::chrono::microseconds> NextDueIn() const;
  /// Receive events delivered since the port was made.
  long EventsDelivered() const { return eventsDelivered_; }
  /// Queues the notice of a chip the unit completed on its own.
  void ChipCompleted();

  int Opens() const { return opens_; }

 private:
  struct DueWrite {
    std::chrono::microseconds due;
    Bytes bytes;
  };
  void Queue(std::vector<Bytes> writes);

  SimulatedUnit& unit_;
  Delivery delivery_;
  std::string name_;
  bool open_{false};
  std::string openError_;
  int opens_{0};
  std::deque<DueWrite> queued_;
  std::chrono::microseconds now_{0};
  std::chrono::microseconds busyUntil_{0};  // when the unit's flash work on the last request is done
  long eventsDelivered_{0};
  platform::SerialPortListener* listener_{nullptr};
};

/// N simulated units and their ports, numbered from 1 as the operator sees them.
class UnitRack {
 public:
  explicit UnitRack(const std::vector<UnitBehaviour>& behaviours, std::uint32_t seed = 1,
                    Delivery delivery = Delivery::PerWrite);

  SimulatedUnit& Unit(int number) { return *units_.at(static_cast<std::size_t>(number - 1)); }
  SimulatedPort& Port(int number) { return *ports_.at(static_cast<std::size_t>(number - 1)); }
  int Size() const { return static_cast<int>(units_.size()); }

  /// Delivers on every port until no unit has anything left to say that is due; returns the events delivered.
  int DeliverAll();
  /// Lets time pass on every unit's side (SimulatedPort::Elapse).
  void Elapse(std::chrono::microseconds time);

 private:
  std::vector<std::unique_ptr<SimulatedUnit>> units_;
  std::vector<std::unique_ptr<SimulatedPort>> ports_;
};

}  // namespace tamselgp::sim
