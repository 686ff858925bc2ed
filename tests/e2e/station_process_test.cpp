// The real tamselgp binary, copied into a folder of its own and run headless as a supervisor would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <csignal>

#include "station_process.h"

namespace {

using StationProcessTest = tamselgp::testing::StationProcessFixture;

TEST_F(StationProcessTest, GreetsDeletesStaleResultAndEndsCleanlyOnSigterm) {
  QFile stale(folder.filePath("ResDW.Txt"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("Download Success\r\n");
  stale.close();

  StartStation();
  ASSERT_TRUE(WaitForLine("Hello TamselStudio User!------")) << output.toStdString();
  EXPECT_TRUE(WaitForLine("File of \"Kelvane.FWR\" is not Found!")) << output.toStdString();
  EXPECT_FALSE(QFile::exists(folder.filePath("ResDW.Txt")));

  // The missing-firmware box is up; the signal must still end the program as the close box would.
  station.terminate();
  ASSERT_TRUE(station.waitForFinished(10000));
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 0);
}

TEST_F(StationProcessTest, CommandLineWithMissingProjectIsReportedAndSigintEndsTheRun) {
  QFile firmware(folder.filePath("Kelvane.FWR"));
  ASSERT_TRUE(firmware.open(QIODevice::WriteOnly));
  firmware.close();
  const QString project = folder.filePath("absent.pqx");
  StartStation({project});  // with OFF the run would end by itself (exit 4); without it, the signal ends it
  ASSERT_TRUE(WaitForLine("File of \"" + project + "\" is not Found!")) << output.toStdString();
  EXPECT_FALSE(output.contains("Kelvane.FWR"));
  ::kill(static_cast<pid_t>(station.processId()), SIGINT);
  ASSERT_TRUE(station.waitForFinished(10000));
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 0);
}

}  // namespace
