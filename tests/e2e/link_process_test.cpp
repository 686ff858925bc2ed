// tamselgp and tamselgp-sim as a supervisor would run them: the simulator's units on pseudo-terminals, the
// station copied beside the connection settings file the simulator wrote, headless.
#include <gtest/gtest.h>

#include <QByteArray>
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
  // The empty firmware file is no firmware: the units in boot mode get none and are passed over in silence.
  for (int unit : {3, 6, 8}) EXPECT_FALSE(output.contains(QString("编程器 %1 :").arg(unit))) << unit;
}

TEST_F(LinkProcessTest, TenUnitsInBootModeAreUpgradedAtStartUpThenFoundAfterTheSearchThatFollows) {
  // A firmware image packed by tamselgp-cli into the station's working folder.
  QByteArray image(12000, '\0');
  for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 + (i >> 9) + 1);
  QFile imageFile(folder.filePath("firmware.bin"));
  ASSERT_TRUE(imageFile.open(QIODevice::WriteOnly) && imageFile.write(image) == image.size());
  imageFile.close();
  const QString cli = qEnvironmentVariable("TAMSELGP_BIN_DIR") + "/tamselgp-cli";
  ASSERT_EQ(QProcess::execute(cli, {"firmware", "pack", imageFile.fileName(), "-o", folder.filePath("Kelvane.FWR")}),
            0);
  ASSERT_TRUE(QDir(folder.path()).mkdir("dump"));

  constexpr int kUnits = 10;
  ASSERT_TRUE(sim.Start(kUnits, folder.path(), {"--fault", "all:boot", "--dump", folder.filePath("dump")}));
  StartStation();
  ASSERT_TRUE(WaitForLines("Firmware 1 Upgrade Completed!", kUnits)) << output.toStdString();
  ASSERT_TRUE(WaitForLines("找到设备：TamselGP8800 V2.08!", kUnits)) << output.toStdString();
  for (int unit = 1; unit <= kUnits; ++unit) {
    EXPECT_TRUE(output.contains(QString("编程器 %1 : 开始升级编程器固件......").arg(unit)));
    EXPECT_EQ(output.count(QString("Checking Device %1 In").arg(unit)), 2) << "the station searched again by itself";
  }
  ASSERT_EQ(sim.Stop(), 0);
  for (int unit = 1; unit <= kUnits; ++unit) {
    QFile dumped(folder.filePath(QString("dump/unit%1-firmware.bin").arg(unit)));
    ASSERT_TRUE(dumped.open(QIODevice::ReadOnly)) << unit;
    const QByteArray received = dumped.readAll();
    ASSERT_EQ(received.size(), 65536);
    int compared = 0;
    for (int i = 0; i < image.size(); ++i) {
      if (i % 4 == 3) continue;  // the fourth byte of each group is not sent
      ASSERT_EQ(received[i], image[i]) << "unit " << unit << ", offset " << i;
      ++compared;
    }
    EXPECT_EQ(compared, 9000);
  }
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
