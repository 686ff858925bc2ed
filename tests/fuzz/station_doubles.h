#pragma once

// The station's ports on test doubles, for the fuzz targets that drive a whole station. Declared before
// the station they serve, so they outlive it.

#include <array>

#include "app/station.h"
#include "support/fake_platform.h"

namespace tamselgp::fuzz {

struct StationDoubles {
  testing::FakeClock clock;
  testing::FakePrompter prompter;
  testing::FakeRandom random;
  testing::FakeSleeper sleeper;
  testing::FakePortCatalog catalog;

  app::StationPorts Ports(std::array<platform::SerialPort*, link::kChannelCount> serialPorts = {}) {
    return {clock, prompter, random, sleeper, catalog, serialPorts};
  }

  /// Empties the log and the boxes an input left, so that a long run stays small.
  void Forget(app::Station& station) {
    station.ClearLog();
    prompter.messages.clear();
  }
};

}  // namespace tamselgp::fuzz
