// The unattended production run as a line controller starts it: `tamselgp PROJECT.PQX off` beside the
// simulated units, headless; the result file is the only word the supervisor gets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <vector>

#include "sim_process.h"
#include "station_process.h"

namespace {

constexpr int kMainBytes = 256 * 1024;  // R7F701401xxxx
constexpr int kFileBytes = 20000;

QByteArray Pattern() {
  QByteArray bytes(kFileBytes, '\0');
  for (int i = 0; i < kFileBytes; ++i) bytes[i] = static_cast<char>(i * 29 + (i >> 10) + 7);
  return bytes;
}

class CommandLineRunTest : public tamselgp::testing::StationProcessFixture {
 protected:
  void SetUp() override {
    StationProcessFixture::SetUp();
    ASSERT_TRUE(dumps.isValid());
    QFile firmware(folder.filePath("Kelvane.FWR"));
    ASSERT_TRUE(firmware.open(QIODevice::WriteOnly));
    QFile object(folder.filePath("app.bin"));
    ASSERT_TRUE(object.open(QIODevice::WriteOnly));
    ASSERT_EQ(object.write(Pattern()), kFileBytes);
    object.close();
    // The project as an engineer makes it for the line.
    QProcess cli;
    cli.start(qEnvironmentVariable("TAMSELGP_BIN_DIR") + "/tamselgp-cli",
              {"project", "make", "--chip", "R7F701401xxxx", "--offset", "0", object.fileName(), "-o", project()});
    ASSERT_TRUE(cli.waitForFinished(20000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  }

  void TearDown() override {
    StationProcessFixture::TearDown();
    EXPECT_EQ(sim.Stop(), 0);
  }

  QString project() const { return folder.filePath("line 7.PQX"); }
  QString resultFile() const { return folder.filePath("ResDW.Txt"); }

  /// What the unit received in its download (the main image its own programming passes write into chips,
  /// its settings), as the simulator dumped it.
  QByteArray DumpOf(int unit, const QString& name) const {
    QFile file(dumps.filePath(QString("unit%1-%2.bin").arg(unit).arg(name)));
    return file.open(QIODevice::ReadOnly) ? file.read(kMainBytes) : QByteArray();
  }

  QTemporaryDir dumps;
  tamselgp::testing::SimProcess sim;
};

TEST_F(CommandLineRunTest, TenUnitsHoldTheProjectAndTheRunEndsWithTheResultFile) {
  ASSERT_TRUE(sim.Start(10, folder.path(), {"--dump", dumps.path()}));
  StartStation({project(), "off"});
  ASSERT_TRUE(station.waitForFinished(60000)) << output.toStdString();
  output += QString::fromUtf8(station.readAllStandardOutput());
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 0);
  EXPECT_EQ(output.count("Project File Open Success!"), 2) << output.toStdString();
  EXPECT_EQ(output.count("Download Success!"), 10);
  QFile result(resultFile());
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  EXPECT_EQ(result.readAll(), QByteArray("Download Success\r\n"));

  ASSERT_EQ(sim.Stop(), 0);  // the units write what they hold
  QByteArray expected = Pattern() + QByteArray(kMainBytes - kFileBytes, '\xFF');
  // The settings each unit took: its device parameter block (block offsets 4 to 99, without its two
  // random bytes at 10 and 11) and the chip configuration block (the last 1,024 bytes); the rest is
  // random filler and per-unit serial numbers.
  auto settingsOf = [&](int unit) {
    const QByteArray block = DumpOf(unit, "download-settings");
    return block.mid(4, 6) + block.mid(12, 88) + block.mid(1024, 1024);
  };
  const QByteArray settings = settingsOf(1);
  EXPECT_EQ(settings.size(), 94 + 1024);
  for (int unit = 1; unit <= 10; ++unit) {
    EXPECT_TRUE(DumpOf(unit, "download-main") == expected) << "unit " << unit;
    EXPECT_TRUE(settingsOf(unit) == settings) << "unit " << unit;
  }
}

TEST_F(CommandLineRunTest, AFailedDownloadLeavesNoResultFileAndTheRunEndsWith3) {
  ASSERT_TRUE(sim.Start(2, folder.path(), {"--fault", "2:status=download:0x45"}));
  StartStation({project(), "OFF"});
  ASSERT_TRUE(WaitForLine("编程器 1 : Download Success!")) << output.toStdString();
  ASSERT_TRUE(WaitForLine("编程器 2 : 命令执行错误!")) << output.toStdString();
  ASSERT_TRUE(station.waitForFinished(20000)) << "the run ends by itself";
  output += QString::fromUtf8(station.readAllStandardOutput());
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 3);
  EXPECT_TRUE(output.contains("The download-only run ends with exit code 3: the download failed on programmer 2."))
      << output.toStdString();
  EXPECT_FALSE(QFile::exists(resultFile()));
}

// SIGHUP (the terminal or session gone) ends the window as SIGTERM and its close box do: the download still
// running is interrupted in the pane, the log and the record, the ports' lock files are removed, and the
// program exits 0.
TEST_F(CommandLineRunTest, SighupMidDownloadEndsTheStationCleanly) {
  ASSERT_TRUE(sim.Start(2, folder.path(), {"--fault", "2:lost-reply=download"}));
  StartStation({project()});
  ASSERT_TRUE(WaitForLine("编程器 1 : Download Success!")) << output.toStdString();
  ASSERT_TRUE(WaitForLine("编程器 2 : Start Data Downloading ......")) << output.toStdString();
  const QStringList locks =
      tamselgp::testing::LockFilesOf(sim.UnitPath(1)) + tamselgp::testing::LockFilesOf(sim.UnitPath(2));
  ASSERT_EQ(locks.size(), 2) << "the open ports' lock files";
  ::kill(static_cast<pid_t>(station.processId()), SIGHUP);
  ASSERT_TRUE(station.waitForFinished(20000));
  output += QString::fromUtf8(station.readAllStandardOutput());
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 0);
  for (const QString& lock : locks) EXPECT_FALSE(QFile::exists(lock)) << lock.toStdString();

  const QString shown = "编程器 2 : Operation interrupted by SIGHUP!";
  EXPECT_TRUE(output.contains(shown)) << output.toStdString();
  QString log;
  const QDir logs(folder.filePath("RuzodiLogS"));
  for (const QString& name : logs.entryList({"Ruzodi_*.log"}, QDir::Files)) {
    QFile file(logs.filePath(name));
    if (file.open(QIODevice::ReadOnly)) log += QString::fromUtf8(file.readAll());
  }
  EXPECT_TRUE(log.contains(shown + "\r\n")) << "the log is written: " << log.toStdString();

  QFile recordFile(logs.filePath("production-record.jsonl"));
  ASSERT_TRUE(recordFile.open(QIODevice::ReadOnly));
  const QList<QByteArray> record = recordFile.readAll().split('\n');
  ASSERT_EQ(record.size(), 3) << "two lines, each with its line end";
  const QJsonObject passed = QJsonDocument::fromJson(record[0]).object();
  const QJsonObject interrupted = QJsonDocument::fromJson(record[1]).object();
  EXPECT_EQ(passed["unit"].toInt(), 1);
  EXPECT_EQ(passed["outcome"].toString(), "passed");
  EXPECT_EQ(interrupted["unit"].toInt(), 2);
  EXPECT_EQ(interrupted["operation"].toString(), "download");
  EXPECT_EQ(interrupted["outcome"].toString(), "interrupted");
  EXPECT_EQ(interrupted["error"].toString(), "interrupted by SIGHUP");
}

}  // namespace
