#pragma once

#include "app/settings_source.h"
#include "app/station.h"
#include "app/station_observer.h"
#include "app/untouched_settings.h"

namespace tamselgp::app {

/// The settings source of a program without a window that sends what a fresh window would: the controls
/// as nobody touched them, but for the area boxes as the station's loads (or the program, with Tick)
/// ticked them and the verify sum as chosen (UntouchedSettings). It follows the station as an observer
/// while it is its source: the ten-unit bench and the fault soak drive the station so.
class UntouchedControls final : public SettingsSource, private StationObserver {
 public:
  /// Becomes `station`'s settings source and observer until destroyed; `station` must outlive it.
  explicit UntouchedControls(Station& station) : station_(station) {
    station_.AddObserver(*this);
    station_.UseSettingsSource(this);
  }
  ~UntouchedControls() override {
    station_.UseSettingsSource(nullptr);
    station_.RemoveObserver(*this);
  }
  UntouchedControls(const UntouchedControls&) = delete;
  UntouchedControls& operator=(const UntouchedControls&) = delete;

  /// Ticks or clears area boxes as an operator would; the ones not named stay.
  void Tick(const AreaTicks& ticks) { AreasTicked(ticks); }

  bool ReadSettings(model::ProgramSettings& settings) override {
    settings = UntouchedSettings(settings, station_.Chip(), boxes_, station_.Workspace().VerifySumKind());
    return true;
  }

 private:
  void AreasTicked(const AreaTicks& ticks) override {
    if (ticks.programData) boxes_.programData = *ticks.programData;
    if (ticks.eraseData) boxes_.eraseData = *ticks.eraseData;
    if (ticks.programExt) boxes_.programExt = *ticks.programExt;
    if (ticks.eraseExt) boxes_.eraseExt = *ticks.eraseExt;
  }

  Station& station_;
  AreaBoxes boxes_;
};

}  // namespace tamselgp::app
