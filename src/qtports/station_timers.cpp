#include "qtports/station_timers.h"

#include <functional>

namespace tamselgp::qtports {

StationTimers::StationTimers(app::Station& station) : station_(station) {
  for (std::size_t i = 0; i < kStationTimers.size(); ++i) {
    const StationTimer& timer = kStationTimers[i];
    timers_[i].setInterval(timer.periodMs);
    // std::invoke, not (station_.*tick)(): GCC 12 with -fsanitize=vptr miscompiles the latter in a lambda.
    QObject::connect(&timers_[i], &QTimer::timeout, &timers_[i],
                     [this, tick = timer.tick] { std::invoke(tick, station_); });
  }
  station_.AddObserver(*this);
  TimersChanged();
}

StationTimers::~StationTimers() {
  station_.RemoveObserver(*this);
}

bool StationTimers::Running(void (app::Station::*tick)()) const {
  for (std::size_t i = 0; i < kStationTimers.size(); ++i) {
    if (kStationTimers[i].tick == tick) return timers_[i].isActive();
  }
  return false;
}

void StationTimers::TimersChanged() {
  for (std::size_t i = 0; i < kStationTimers.size(); ++i) {
    const bool enabled = std::invoke(kStationTimers[i].enabled, station_);
    if (enabled && !timers_[i].isActive()) timers_[i].start();
    if (!enabled && timers_[i].isActive()) timers_[i].stop();
  }
}

}  // namespace tamselgp::qtports
