#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "app/station.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace tamselgp::testing {

/// Selects the first chip table entry of `part`, as the chip dialog's OK would.
inline void SelectPart(app::Station& station, const std::string& part) {
  ASSERT_TRUE(station.SelectChip(part)) << part;
}

/// A station on test doubles, with its own program folder and working folder.
class StationFixture : public ::testing::Test {
 protected:
  StationFixture() {
    for (int i = 0; i < link::kChannelCount; ++i) serialPorts[i] = &ports[i];
    station = std::make_unique<app::Station>(app::StationPorts{clock, prompter, random, sleeper, catalog, serialPorts});
  }

  app::StartupContext Context(std::vector<std::string> arguments = {}) {
    return {appDir.path().string(), std::move(arguments), workDir.path()};
  }

  void Start(std::vector<std::string> arguments = {}) { station->FormShow(Context(std::move(arguments))); }

  void SelectPart(const std::string& part) { testing::SelectPart(*station, part); }

  FakeClock clock;
  FakePrompter prompter;
  FakeRandom random;
  FakeSleeper sleeper;
  FakePortCatalog catalog;
  std::array<FakeSerialPort, link::kChannelCount> ports;
  std::array<platform::SerialPort*, link::kChannelCount> serialPorts{};
  TempDir appDir;
  TempDir workDir;
  std::unique_ptr<app::Station> station;
};

}  // namespace tamselgp::testing
