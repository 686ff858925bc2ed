#pragma once

#include <QTimer>
#include <array>

#include "app/station.h"

namespace tamselgp::qtports {

/// One of the main window's periodic timers: its period, the window model's switch for it and the
/// station's tick it calls.
struct StationTimer {
  int periodMs;
  bool (app::WindowModel::*enabled)() const;
  void (app::Station::*tick)();
};

/// The timers that run on QTimer.
inline constexpr std::array kStationTimers{
    StationTimer{30, &app::WindowModel::Timer1Enabled, &app::Station::Timer1Timer},
    StationTimer{100, &app::WindowModel::Timer2Enabled, &app::Station::Timer2Timer},
};

/// The main window's timers on QTimer. Each follows the station's window model on its own: it runs while
/// the model says it is enabled, from creation on and after every change the model reports.
class StationTimers final : private app::WindowModelListener {
 public:
  /// Subscribes to the station's window model until destroyed; `station` must outlive this.
  explicit StationTimers(app::Station& station);
  StationTimers(const StationTimers&) = delete;
  StationTimers& operator=(const StationTimers&) = delete;
  ~StationTimers() override;

  /// Whether the QTimer of the timer that calls `tick` is running.
  bool Running(void (app::Station::*tick)()) const;
  bool Timer1Active() const { return Running(&app::Station::Timer1Timer); }
  bool Timer2Active() const { return Running(&app::Station::Timer2Timer); }

 private:
  /// Starts or stops each QTimer as the window model says.
  void OnTimersChanged() override;

  app::Station& station_;
  std::array<QTimer, kStationTimers.size()> timers_;
};

}  // namespace tamselgp::qtports
