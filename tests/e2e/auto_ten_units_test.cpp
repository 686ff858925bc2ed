// The operator's window programs ten units: the station core with its main window and ten QSerialPorts in
// this process, tamselgp-sim with ten units on pseudo-terminals as a child process. The chip is chosen
// through the chip dialog, an Intel HEX file written by srec_cat is loaded, F5 runs Auto, and the chips the
// simulator dumps when it ends must hold what the station's images hold, byte for byte.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/station.h"
#include "qtports/qt_serial_port.h"
#include "qtports/qt_sleeper.h"
#include "qtports/station_timers.h"
#include "sim_process.h"
#include "support/cli_run.h"
#include "support/fake_platform.h"
#include "support/qt_test_app.h"
#include "support/station_fixture.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "window/station_window.h"

namespace tamselgp::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// Safety nets only: every wait ends as soon as its condition holds. Programming gets the most, for a
/// loaded machine running the sanitizer build.
constexpr int kDeadlineMs = 20000;
constexpr int kProgrammingDeadlineMs = 100000;

constexpr int kUnits = 10;
constexpr const char* kPart = "R7F7015613xxx";  // RH850/F1Kx: 2 MiB main, 64 KiB data, 32 KiB ext flash
constexpr std::size_t kMainBytes = 2048 * 1024;
constexpr std::uint32_t kExtStart = 0x01000000;
constexpr std::size_t kExtBytes = 32 * 1024;
constexpr std::uint32_t kDataStart = 0xFF200000;
constexpr std::size_t kDataBytes = 64 * 1024;
constexpr std::size_t kSimMainBytes = 8 * 1024 * 1024;  // the simulated chip's main flash, dumped whole

/// One run of bytes of the object file.
struct Piece {
  std::uint32_t address;
  std::size_t size;
};

/// Several places: the start, an odd run across a 4 KiB block, a run across the 1 MiB line (a new upper
/// address record), the last bytes of the main flash, and runs in the extended and data flash.
constexpr std::array kPieces{
    Piece{0x000000, 256},         Piece{0x001235, 3001},        Piece{0x0FFF80, 256},
    Piece{kMainBytes - 200, 200}, Piece{kExtStart + 0x10, 100}, Piece{kDataStart + 0x8001, 513},
};

Bytes PieceBytes(std::size_t index, std::size_t size) {
  Bytes bytes(size);
  std::uint32_t state = 0x9E3779B9u * static_cast<std::uint32_t>(index + 1);
  for (std::uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

/// What one area must hold after programming: blank, with the pieces that fall in [start, start + size).
Bytes ExpectedArea(std::uint32_t start, std::size_t size) {
  Bytes area(size, 0xFF);
  for (std::size_t i = 0; i < kPieces.size(); ++i) {
    const Piece& piece = kPieces[i];
    if (piece.address < start || piece.address - start + piece.size > size) continue;
    const Bytes bytes = PieceBytes(i, piece.size);
    std::copy(bytes.begin(), bytes.end(), area.begin() + (piece.address - start));
  }
  return area;
}

/// The first `size` bytes of a file; fewer when it is shorter.
Bytes ReadPrefix(const std::filesystem::path& path, std::size_t size) {
  Bytes bytes(size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

using testing::RunEventsUntil;

bool AllBlank(const Bytes& bytes, std::size_t from) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                     [](std::uint8_t b) { return b == 0xFF; });
}

class AutoTenUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::QtTestApp();
    ASSERT_TRUE(programDir.isValid());
    app::StationPorts ports{clock, prompter, random, sleeper, catalog};
    for (int i = 0; i < link::kChannelCount; ++i) ports.serialPorts[i] = &serialPorts[i];
    core = std::make_unique<app::Station>(ports);
    station = std::make_unique<window::StationWindow>(*core);
    timers = std::make_unique<qtports::StationTimers>(*core);
    workDir.Write(std::string(app::kFirmwareFileName), "");
    window = std::make_unique<MainWindow>(*station, [this] {
      station->FormShow({programDir.path().toStdString(), {}, workDir.path()});
    });
  }

  void TearDown() override {
    EXPECT_EQ(sim.Stop(), 0);  // SIGTERM ends the simulator with 0; a crash or a sanitizer's finding does not
  }

  /// The Intel HEX file of the pieces, written by srec_cat from one binary file per piece.
  std::filesystem::path WriteObjectFile() {
    std::ostringstream command;
    command << "srec_cat";
    for (std::size_t i = 0; i < kPieces.size(); ++i) {
      const Bytes bytes = PieceBytes(i, kPieces[i].size);
      const auto piece = workDir.Write("piece" + std::to_string(i) + ".bin", std::string(bytes.begin(), bytes.end()));
      command << " " << testing::ShellQuoted(piece) << " -binary -offset 0x" << std::hex << kPieces[i].address
              << std::dec;
    }
    const auto hex = workDir.path() / "object.hex";
    command << " -o " << testing::ShellQuoted(hex) << " -intel";
    const testing::CliRun run = testing::RunCommand(command.str());
    EXPECT_EQ(run.exitCode, 0) << command.str() << "\n" << run.err;
    return hex;
  }

  /// How many channels have said `text` in the window's information pane.
  int ChannelsSaying(const std::string& text) const {
    const QString pane = window->InfoMemo()->toPlainText();
    int channels = 0;
    for (int unit = 1; unit <= kUnits; ++unit) {
      channels += pane.contains(QString::fromStdString("编程器 " + std::to_string(unit) + " : " + text));
    }
    return channels;
  }

  std::string Pane() const { return window->InfoMemo()->toPlainText().toStdString(); }

  /// The station's main image over the chip's main flash: what Auto programs.
  Bytes StationMainArea() const {
    const auto& image = station->Core().Images().MainFlashImage;
    return {image.begin() + station->Core().Chip().MainFlashStart,
            image.begin() + station->Core().Chip().MainFlashEnd + 1};
  }

  QTemporaryDir programDir;
  testing::TempDir workDir;
  testing::TempDir dumpDir;
  testing::FakeClock clock;
  testing::FakePrompter prompter;
  testing::FakeRandom random;
  qtports::QtSleeper sleeper;
  testing::FakePortCatalog catalog;
  std::array<qtports::QtSerialPort, link::kChannelCount> serialPorts;
  std::unique_ptr<app::Station> core;
  std::unique_ptr<window::StationWindow> station;  // the main window over the core
  std::unique_ptr<qtports::StationTimers> timers;
  std::unique_ptr<MainWindow> window;
  testing::SimProcess sim;
};

TEST_F(AutoTenUnitsTest, F5ProgramsEveryUnitWithTheLoadedFile) {
  ASSERT_TRUE(sim.Start(kUnits, programDir.path(), {"--dump", QString::fromStdString(dumpDir.path().string())}));
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kDeadlineMs));
  ASSERT_TRUE(RunEventsUntil([&] { return station->Core().State().FoundCount == kUnits; }, kDeadlineMs)) << Pane();

  testing::SelectPart(*station, kPart);
  ASSERT_EQ(station->Core().Chip().MainFlashEnd - station->Core().Chip().MainFlashStart + 1, kMainBytes);
  prompter.Choose(WriteObjectFile().string());
  window->MenuAction(window::ControlId::Execute1)->trigger();
  ASSERT_TRUE(station->Core().State().ObjectLoaded);
  ASSERT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;
  const Bytes expectedMain = ExpectedArea(0, kMainBytes);
  ASSERT_TRUE(StationMainArea() == expectedMain) << "the station did not load the file srec_cat wrote";

  QTest::keyClick(window.get(), Qt::Key_F5);
  ASSERT_TRUE(RunEventsUntil([&] { return ChannelsSaying("Chip Verify Success!") == kUnits; }, kProgrammingDeadlineMs))
      << Pane();
  EXPECT_EQ(ChannelsSaying("Current Chip is blank!"), kUnits);
  EXPECT_TRUE(prompter.messages.empty());

  ASSERT_EQ(sim.Stop(), 0);  // SIGTERM: the simulator writes its dump and ends
  const Bytes expectedExt = ExpectedArea(kExtStart, kExtBytes);
  const Bytes expectedData = ExpectedArea(kDataStart, kDataBytes);
  const Bytes stationMain = StationMainArea();
  for (int unit = 1; unit <= kUnits; ++unit) {
    const auto file = [&](const std::string& name) {
      return dumpDir.path() / ("unit" + std::to_string(unit) + "-chip-" + name + ".bin");
    };
    const Bytes main = ReadPrefix(file("main"), kSimMainBytes);
    ASSERT_EQ(main.size(), kSimMainBytes) << "unit " << unit;
    EXPECT_TRUE(std::equal(stationMain.begin(), stationMain.end(), main.begin())) << "unit " << unit;
    EXPECT_TRUE(AllBlank(main, kMainBytes)) << "unit " << unit << ": written beyond the chip's main flash";
    const Bytes ext = ReadPrefix(file("ext"), kExtBytes);
    EXPECT_TRUE(ext == expectedExt) << "unit " << unit;
    const Bytes data = ReadPrefix(file("data"), kDataBytes);
    EXPECT_TRUE(data == expectedData) << "unit " << unit;
  }
}

}  // namespace
}  // namespace tamselgp::ui
