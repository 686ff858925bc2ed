#pragma once

#include <QTimer>
#include <array>

#include "app/station.h"

namespace tamselgp::qtports {

/// One of the station's periodic timers: its period, the station's switch for it and the station's tick
/// it calls.
struct StationTimer {
  int periodMs;
  bool (app::Station::*enabled)() const;
  void (app::Station::*tick)();
};

/// The timers that run on QTimer: the 30 ms supervision and the 100 ms search.
inline constexpr std::array kStationTimers{
    StationTimer{30, &app::Station::SupervisionTimerEnabled, &app::Station::SupervisionTick},
    StationTimer{100, &app::Station::SearchTimerEnabled, &app::Station::SearchTick},
};

/// The station's timers on QTimer. Each follows the station core on its own: it runs while the station
/// says it is enabled, from creation on and after every change the station reports.
class StationTimers final : private app::StationObserver {
 public:
  /// Observes the station until destroyed; `station` must outlive this.
  explicit StationTimers(app::Station& station);
  StationTimers(const StationTimers&) = delete;
  StationTimers& operator=(const StationTimers&) = delete;
  ~StationTimers() override;

  /// Whether the QTimer of the timer that calls `tick` is running.
  bool Running(void (app::Station::*tick)()) const;
  bool Timer1Active() const { return Running(&app::Station::SupervisionTick); }
  bool Timer2Active() const { return Running(&app::Station::SearchTick); }

 private:
  /// Starts or stops each QTimer as the station says.
  void TimersChanged() override;

  app::Station& station_;
  std::array<QTimer, kStationTimers.size()> timers_;
};

}  // namespace tamselgp::qtports
