#include "sim/simulated_port.h"

namespace tamselgp::sim {

bool SimulatedPort::Open() {
  ++opens_;
  open_ = !unit_.LineDropped();
  openError_ = open_ ? "" : "the simulated unit has dropped its line";
  return open_;
}

void SimulatedPort::Close() {
  open_ = false;
  queued_.clear();
}

bool SimulatedPort::Write(std::span<const std::uint8_t> bytes) {
  if (!open_) return false;
  Queue(unit_.Receive(bytes));
  return true;
}

void SimulatedPort::ChipCompleted() {
  if (open_) Queue(unit_.ChipCompleted());
}

void SimulatedPort::Queue(std::vector<Bytes> writes) {
  for (Bytes& write : writes) queued_.push_back(std::move(write));
}

int SimulatedPort::Deliver() {
  int events = 0;
  if (delivery_ == Delivery::Joined && queued_.size() > 1) {
    Bytes joined;
    for (const Bytes& write : queued_) joined.insert(joined.end(), write.begin(), write.end());
    queued_.assign(1, std::move(joined));
  }
  while (open_ && !queued_.empty()) {
    const Bytes write = std::move(queued_.front());
    queued_.pop_front();
    if (listener_) listener_->OnReceive(write);
    ++events;
  }
  if (open_ && unit_.LineDropped()) {
    open_ = false;
    if (listener_) listener_->OnHangUp();
    ++events;
  }
  return events;
}

UnitRack::UnitRack(const std::vector<UnitBehaviour>& behaviours, std::uint32_t seed, Delivery delivery) {
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    units_.push_back(std::make_unique<SimulatedUnit>(behaviours[i], seed + static_cast<std::uint32_t>(i)));
    ports_.push_back(std::make_unique<SimulatedPort>(*units_.back(), delivery));
  }
}

int UnitRack::DeliverAll() {
  int total = 0;
  for (int round = 0; round < 10000; ++round) {
    int events = 0;
    for (auto& port : ports_) events += port->Deliver();
    if (events == 0) break;
    total += events;
  }
  return total;
}

}  // namespace tamselgp::sim
