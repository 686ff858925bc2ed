/*
 * Drives the station's Timer2 handler from a 100 ms QTimer, calling Sync after each tick so the
 * timer stops as soon as the window model disables it.
 */
#include "ui/station_timers.h"

namespace tamselgp::ui {

namespace {
constexpr int kTimer2PeriodMs = 100;
}

StationTimers::StationTimers(app::Station& station) : station_(station) {
  timer2_.setInterval(kTimer2PeriodMs);
  // The timer is the connection's context object, so the connection ends when the timer is
  // destroyed.
  QObject::connect(&timer2_, &QTimer::timeout, &timer2_, [this] {
    station_.Timer2Timer();
    Sync();
  });
}

void StationTimers::Sync() {
  const bool enabled = station_.Window.Timer2Enabled();
  if (enabled && !timer2_.isActive()) timer2_.start();
  if (!enabled && timer2_.isActive()) timer2_.stop();
}

}  // namespace tamselgp::ui
