#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "app/station.h"
#include "chip/chip_table.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace tamselgp::testing {

/// A station on test doubles, with its own program folder and working folder.
/// Selects the first chip table entry of `part` through the chip button and its dialog.
inline void SelectPartThroughDialog(app::Station& station, FakePrompter& prompter, const std::string& part) {
  const std::vector<chip::ChipEntryPosition> entries = chip::FindChipEntries(part);
  ASSERT_FALSE(entries.empty()) << part;
  prompter.onDialog = [&station, entry = entries.front()](platform::DialogId) {
    station.ChipSelect.FormShow();
    station.ChipSelect.ListBoxSeriesClick(static_cast<int>(entry.seriesPos));
    station.ChipSelect.ListBoxChipsClick(static_cast<int>(entry.partPos));
    station.ChipSelect.BitBtnOKClick(station.Chip);
    return platform::DialogResult::Ok;
  };
  station.Activate(app::ControlId::DevButton);
  prompter.onDialog = nullptr;
}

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

  void SelectPart(const std::string& part) { SelectPartThroughDialog(*station, prompter, part); }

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
