#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "app/station.h"
#include "support/fake_platform.h"
#include "support/station_test_access.h"
#include "support/temp_dir.h"
#include "window/station_window.h"

namespace tamselgp::testing {

/// Selects the first chip table entry of `part`, as the chip dialog's OK would.
inline void SelectPart(window::StationWindow& station, const std::string& part) {
  ASSERT_TRUE(station.SelectChip(part)) << part;
}

/// A station core on test doubles, with its own program folder and working folder, and the main window
/// over it (`station`; its core is `station->Core()`).
class StationFixture : public ::testing::Test {
 protected:
  StationFixture() {
    for (int i = 0; i < link::kChannelCount; ++i) serialPorts[i] = &ports[i];
    NewStation();
  }

  /// A fresh station and window on the same doubles; the old station lets go of the ports first.
  void NewStation() {
    station.reset();
    core.reset();
    core = std::make_unique<app::Station>(app::StationPorts{clock, prompter, random, sleeper, catalog, serialPorts});
    station = std::make_unique<window::StationWindow>(*core);
  }

  app::StartupContext Context(std::vector<std::string> arguments = {}) {
    return {appDir.path().string(), std::move(arguments), workDir.path()};
  }

  void Start(std::vector<std::string> arguments = {}) { station->FormShow(Context(std::move(arguments))); }

  void SelectPart(const std::string& part) { testing::SelectPart(*station, part); }

  /// The core's state, writable: for a state set up faster than through the entry points.
  app::StationTestAccess Writable() { return app::StationTestAccess(*core); }

  FakeClock clock;
  FakePrompter prompter;
  FakeRandom random;
  FakeSleeper sleeper;
  FakePortCatalog catalog;
  std::array<FakeSerialPort, link::kChannelCount> ports;
  std::array<platform::SerialPort*, link::kChannelCount> serialPorts{};
  TempDir appDir;
  TempDir workDir;
  std::unique_ptr<app::Station> core;
  std::unique_ptr<window::StationWindow> station;
};

}  // namespace tamselgp::testing
