#pragma once

#include <QTimer>

#include "app/station.h"

namespace tamselgp::ui {

/// The main window's timers on QTimer. Timer2 (100 ms) follows the station's window model: it runs while the
/// model says it is enabled, which only start-up and Timer2's own ticks change, so it is synchronised
/// after each of them.
class StationTimers {
 public:
  explicit StationTimers(app::Station& station);

  /// Starts or stops Timer2 as the window model says.
  void Sync();
  bool Timer2Active() const { return timer2_.isActive(); }

 private:
  app::Station& station_;
  QTimer timer2_;
};

}  // namespace tamselgp::ui
