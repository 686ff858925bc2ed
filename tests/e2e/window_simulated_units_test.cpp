// The operator's window on simulated units inside its own process, as a trainer runs it with no hardware:
// the station core with its main window, the front-ends' serial ports and "sim:N" names in "ConfigKvd.ini".
// The search finds the units, F5 programs them, and each unit's chip must hold what the station's image
// holds; a unit set to fail by its fault list fails, and only it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/station.h"
#include "qtports/qt_sleeper.h"
#include "qtports/station_timers.h"
#include "simunits/station_serial_port.h"
#include "support/fake_platform.h"
#include "support/qt_test_app.h"
#include "support/station_fixture.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "window/station_window.h"
#include "window_input.h"

namespace tamselgp::simunits {
namespace {

/// Safety nets only: every wait ends as soon as its condition holds.
constexpr int kDeadlineMs = 20000;
constexpr int kProgrammingDeadlineMs = 100000;
constexpr int kUnits = 4;
constexpr const char* kPart = "R7F701401xxxx";
constexpr std::size_t kFileBytes = 20000;

using testing::RunEventsUntil;

class WindowOnSimulatedUnitsTest : public ::testing::Test {
 protected:
  /// Names the units in "ConfigKvd.ini" and opens the window.
  void Start(const std::array<std::string, kUnits>& ports) {
    testing::QtTestApp();
    std::string settings = "units\n[Connection]\nTOTDEV=" + std::to_string(kUnits) + "\n";
    for (int i = 0; i < kUnits; ++i) settings += "DEV" + std::to_string(i + 1) + "=" + ports[i] + "\n";
    programDir.Write("ConfigKvd.ini", settings);
    workDir.Write(std::string(app::kFirmwareFileName), "");
    app::StationPorts stationPorts{clock, prompter, random, sleeper, catalog};
    for (int i = 0; i < link::kChannelCount; ++i) {
      serialPorts[i] = std::make_unique<StationSerialPort>(bench);
      stationPorts.serialPorts[i] = serialPorts[i].get();
    }
    core = std::make_unique<app::Station>(stationPorts);
    station = std::make_unique<window::StationWindow>(*core);
    timers = std::make_unique<qtports::StationTimers>(*core);
    window = std::make_unique<ui::MainWindow>(*station, [this] {
      station->FormShow({programDir.path().string(), {}, workDir.path()});
    });
    window->show();
    window->activateWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return window->isActiveWindow(); }, kDeadlineMs));
  }

  /// Selects the part, loads a patterned binary file at its main flash and presses F5.
  void ProgramWithF5() {
    testing::SelectPart(*station, kPart);
    std::string bytes(kFileBytes, '\0');
    for (std::size_t i = 0; i < kFileBytes; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 8) + 3);
    const auto file = workDir.Write("object.bin", bytes);
    station->Core().LoadMainFile(file.string(), app::LoadMode::First, station->Core().Chip().MainFlashStart);
    ASSERT_TRUE(station->Core().State().ObjectLoaded);
    testing::PressFunctionKey(*window, Qt::Key_F5);
  }

  int ChannelsSaying(const std::string& text) const {
    const QString pane = window->InfoMemo()->toPlainText();
    int channels = 0;
    for (int unit = 1; unit <= kUnits; ++unit) {
      channels += pane.contains(QString::fromStdString("编程器 " + std::to_string(unit) + " : " + text));
    }
    return channels;
  }
  bool Says(int unit, const std::string& text) const {
    return window->InfoMemo()->toPlainText().contains(
        QString::fromStdString("编程器 " + std::to_string(unit) + " : " + text));
  }
  std::string Pane() const { return window->InfoMemo()->toPlainText().toStdString(); }

  /// Whether unit N's chip holds the station's main image over the chip's main flash.
  bool ChipHoldsTheImage(int unit) const {
    const auto& image = station->Core().Images().MainFlashImage;
    const auto area = bench.Unit(unit)->Operations().Chip().Area(sim::ChipArea::Main);
    const std::size_t size = station->Core().Chip().MainFlashEnd - station->Core().Chip().MainFlashStart + 1;
    return std::equal(image.begin() + station->Core().Chip().MainFlashStart,
                      image.begin() + station->Core().Chip().MainFlashStart + static_cast<std::ptrdiff_t>(size),
                      area.begin());
  }

  testing::TempDir programDir;
  testing::TempDir workDir;
  testing::FakeClock clock;
  testing::FakePrompter prompter;
  testing::FakeRandom random;
  qtports::QtSleeper sleeper;
  testing::FakePortCatalog catalog;
  UnitBench bench;  // before the ports, which close their units when they go
  std::array<std::unique_ptr<StationSerialPort>, link::kChannelCount> serialPorts;
  std::unique_ptr<app::Station> core;
  std::unique_ptr<window::StationWindow> station;  // the main window over the core
  std::unique_ptr<qtports::StationTimers> timers;
  std::unique_ptr<ui::MainWindow> window;
};

TEST_F(WindowOnSimulatedUnitsTest, TheSearchFindsTheUnitsAndF5ProgramsThem) {
  Start({"sim:1", "sim:2", "sim:3", "sim:4"});
  ASSERT_TRUE(RunEventsUntil([&] { return station->Core().State().FoundCount == kUnits; }, kDeadlineMs)) << Pane();
  ProgramWithF5();
  ASSERT_TRUE(RunEventsUntil([&] { return ChannelsSaying("Chip Verify Success!") == kUnits; }, kProgrammingDeadlineMs))
      << Pane();
  EXPECT_TRUE(prompter.messages.empty());
  for (int unit = 1; unit <= kUnits; ++unit) EXPECT_TRUE(ChipHoldsTheImage(unit)) << "unit " << unit;
  // The window as the operator sees it now, for the documentation (docs/windows.md).
  const QString screenshot = qEnvironmentVariable("TAMSELGP_SCREENSHOT");
  if (!screenshot.isEmpty()) {
    EXPECT_TRUE(window->grab().save(screenshot)) << screenshot.toStdString();
  }
}

TEST_F(WindowOnSimulatedUnitsTest, AUnitSetToFailFailsAndTheOthersPass) {
  Start({"sim:1", "sim:2", "sim:3?fault=verify-mismatch=main", "sim:4"});
  ASSERT_TRUE(RunEventsUntil([&] { return station->Core().State().FoundCount == kUnits; }, kDeadlineMs)) << Pane();
  ProgramWithF5();
  ASSERT_TRUE(RunEventsUntil(
      [&] { return ChannelsSaying("Chip Verify Success!") == kUnits - 1 && Says(3, "Main Flash CheckSum Error"); },
      kProgrammingDeadlineMs))
      << Pane();
  EXPECT_FALSE(Says(3, "Chip Verify Success!"));
}

}  // namespace
}  // namespace tamselgp::simunits
