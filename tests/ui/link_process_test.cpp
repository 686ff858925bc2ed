// tamselgp and tamselgp-sim as a supervisor would run them: the simulator's units on pseudo-terminals, the
// station copied beside the connection settings file the simulator wrote, headless.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <filesystem>
#include <string>
#include <string_view>

#include "sim_process.h"
#include "station_process.h"

namespace {

class LinkProcessTest : public tamselgp::testing::StationProcessFixture {
 protected:
  void SetUp() override {
    StationProcessFixture::SetUp();
    // A firmware file in the working folder keeps the missing-firmware box from holding the start-up.
    QFile firmware(folder.filePath("Kelvane.FWR"));
    ASSERT_TRUE(firmware.open(QIODevice::WriteOnly));
  }

  void TearDown() override {
    StationProcessFixture::TearDown();
    EXPECT_EQ(sim.Stop(), 0);  // SIGTERM ends the simulator with 0; a crash or a sanitizer's finding does not
  }

  /// The pseudo-terminals the station holds open now, by their device paths.
  QStringList OpenTerminals() const {
    // A terminal whose far end is gone reads "/dev/pts/N (deleted)" here, yet the station still holds it.
    constexpr std::string_view kGone = " (deleted)";
    QStringList paths;
    const auto fds = std::filesystem::path("/proc") / std::to_string(station.processId()) / "fd";
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
      std::string target = std::filesystem::read_symlink(fd.path(), error).string();
      if (error || !target.starts_with("/dev/pts/")) continue;
      if (target.ends_with(kGone)) target.resize(target.size() - kGone.size());
      paths << QString::fromStdString(target);
    }
    return paths;
  }

  tamselgp::testing::SimProcess sim;
};

TEST_F(LinkProcessTest, FourSimulatedUnitsAreFound) {
  ASSERT_TRUE(sim.Start(4, folder.path()));
  StartStation();
  ASSERT_TRUE(WaitForLines("找到设备：TamselGP8800", 4)) << output.toStdString();
  for (int unit = 1; unit <= 4; ++unit) {
    EXPECT_TRUE(output.contains(QString("编程器 %1 : 找到设备：TamselGP8800 V2.07!").arg(unit)));
    EXPECT_TRUE(output.contains(QString("Checking Device %1 In %2............").arg(unit).arg(sim.UnitPath(unit))));
  }
}

TEST_F(LinkProcessTest, TenUnitsTwoInBootModeOneSilent) {
  ASSERT_TRUE(sim.Start(10, folder.path(), {"--fault", "3:boot", "--fault", "8:boot", "--fault", "6:silent"}));
  StartStation();
  ASSERT_TRUE(WaitForLines("找到设备：TamselGP8800", 7)) << output.toStdString();
  ASSERT_TRUE(WaitForLines("设备等待固件升级!", 2)) << output.toStdString();
  EXPECT_TRUE(output.contains("编程器 3 : 设备等待固件升级!"));
  EXPECT_TRUE(output.contains("编程器 8 : 设备等待固件升级!"));
  EXPECT_FALSE(output.contains("编程器 6 :"));
}

TEST_F(LinkProcessTest, DroppedUnitIsClosedAndTheOthersGoOn) {
  ASSERT_TRUE(sim.Start(4, folder.path(), {"--fault", "3:hangup-after=1", "--fault", "all:chips-every=150"}));
  StartStation();
  ASSERT_TRUE(WaitForLines("找到设备：TamselGP8800", 4)) << output.toStdString();
  ASSERT_TRUE(sim.WaitForOutput("unit 3: line dropped"));
  const QString dropped = sim.UnitDevice(3);
  // The station closes the dropped unit's port as a hang-up and keeps the others.
  for (int waited = 0; waited < 200 && OpenTerminals().contains(dropped); ++waited) station.waitForReadyRead(100);
  const QStringList open = OpenTerminals();
  EXPECT_FALSE(open.contains(dropped));
  for (int unit : {1, 2, 4}) EXPECT_TRUE(open.contains(sim.UnitDevice(unit))) << unit;
  // The others keep reporting the chips they complete.
  for (int unit : {1, 2, 4}) {
    EXPECT_TRUE(WaitForLines(QString("编程器 %1 : OK=3, NG=0.").arg(unit))) << output.toStdString();
  }
  EXPECT_FALSE(output.contains("编程器 3 : OK="));
}

}  // namespace
