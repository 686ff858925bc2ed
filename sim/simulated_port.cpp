#include "sim/simulated_port.h"

#include <algorithm>
#include <iterator>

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
  std::vector<Bytes> writes = unit_.Receive(bytes);
  // The unit takes one request after the other: its answer is due once the work before it and its own
  // are done.
  busyUntil_ = std::max(busyUntil_, now_) + unit_.TakeWorkTime();
  Queue(std::move(writes));
  return true;
}

void SimulatedPort::ChipCompleted() {
  if (open_) Queue(unit_.ChipCompleted());
}

void SimulatedPort::Queue(std::vector<Bytes> writes) {
  const std::chrono::microseconds due = std::max(busyUntil_, now_);
  for (Bytes& write : writes) queued_.push_back({due, std::move(write)});
}

int SimulatedPort::Deliver() {
  int events = 0;
  const auto isDue = [this](const DueWrite& write) { return write.due <= now_; };
  if (delivery_ == Delivery::Joined) {
    // Everything due so far, in one event.
    const auto due = std::find_if_not(queued_.begin(), queued_.end(), isDue);
    if (due - queued_.begin() > 1) {
      Bytes joined;
      for (auto it = queued_.begin(); it != due; ++it) joined.insert(joined.end(), it->bytes.begin(), it->bytes.end());
      const std::chrono::microseconds at = std::prev(due)->due;
      queued_.erase(queued_.begin(), due);
      queued_.push_front({at, std::move(joined)});
    }
  }
  while (open_ && !queued_.empty() && isDue(queued_.front())) {
    const Bytes write = std::move(queued_.front().bytes);
    queued_.pop_front();
    if (listener_) listener_->OnReceive(write);
    ++events;
  }
  if (open_ && queued_.empty() && unit_.LineDropped()) {
    open_ = false;
    if (listener_) listener_->OnHangUp("the simulated unit dropped its line");
    ++events;
  }
  eventsDelivered_ += events;
  return events;
}

std::optional<std::chrono::microseconds> SimulatedPort::NextDueIn() const {
  if (!open_) return std::nullopt;
  if (queued_.empty()) return unit_.LineDropped() ? std::optional(std::chrono::microseconds(0)) : std::nullopt;
  return std::max(queued_.front().due - now_, std::chrono::microseconds(0));
}

UnitRack::UnitRack(const std::vector<UnitBehaviour>& behaviours, std::uint32_t seed, Delivery delivery) {
  for (std::size_t i = 0; i < behaviours.size(); ++i) {
    units_.push_back(std::make_unique<SimulatedUnit>(behaviours[i], seed + static_cast<std::uint32_t>(i)));
    ports_.push_back(std::make_unique<SimulatedPort>(*units_.back(), delivery));
  }
}

void UnitRack::Elapse(std::chrono::microseconds time) {
  for (auto& port : ports_) port->Elapse(time);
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
