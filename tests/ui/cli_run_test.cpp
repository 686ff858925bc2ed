// tamselgp-cli run as a line controller starts it: the real binary, copied into a folder of its own, against
// tamselgp-sim on pseudo-terminals; the exit code, the JSON report and the production record are its word.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>

#include "sim_process.h"
#include "station_process.h"

namespace {

using tamselgp::testing::SimProcess;

constexpr int kFileBytes = 20000;

class CliRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tamselgp::testing::CoreApp();
    ASSERT_TRUE(folder.isValid());
    // The program's folder is where it finds "ConfigKvd.ini" and keeps the log folder.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TAMSELGP_BIN_DIR") + "/tamselgp-cli", cli()));
    QFile object(folder.filePath("app.bin"));
    ASSERT_TRUE(object.open(QIODevice::WriteOnly));
    QByteArray bytes(kFileBytes, '\0');
    for (int i = 0; i < kFileBytes; ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    ASSERT_EQ(object.write(bytes), kFileBytes);
    object.close();
    const RunResult made =
        Run({"project", "make", "--chip", "R7F701401xxxx", "--offset", "0", object.fileName(), "-o", project()});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  }

  void TearDown() override {
    if (run.state() != QProcess::NotRunning) {
      run.kill();
      run.waitForFinished(10000);
    }
    EXPECT_EQ(sim.Stop(), 0);
  }

  QString cli() const { return folder.filePath("tamselgp-cli"); }
  QString project() const { return folder.filePath("line 3.PQX"); }
  QString report() const { return folder.filePath("report.json"); }

  struct RunResult {
    int exitCode{-1};
    QString out;
    QString err;
  };
  RunResult Run(const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(cli(), arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
  }

  QJsonObject Report() const {
    QFile file(report());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
  }

  /// The production record's lines, each parsed.
  std::vector<QJsonObject> Record() const {
    QFile file(folder.filePath("RuzodiLogS/production-record.jsonl"));
    std::vector<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
    }
    return lines;
  }

  QTemporaryDir folder;
  SimProcess sim;
  QProcess run;
};

TEST_F(CliRunTest, TenUnitsWithTwoFailingEndWith3AndAReportNamingThem) {
  ASSERT_TRUE(sim.Start(10, folder.path(), {"--fault", "3:status=verify:0x45", "--fault", "7:verify-mismatch=main"}));
  const RunResult result = Run({"run", project(), "--auto", "--report", report()});
  EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
  EXPECT_TRUE(result.out.contains("编程器 3 : 命令执行错误!")) << result.out.toStdString();

  const QJsonObject json = Report();
  EXPECT_EQ(json["mode"].toString(), "auto");
  EXPECT_FALSE(json["interrupted"].toBool());
  const QJsonArray units = json["units"].toArray();
  ASSERT_EQ(units.size(), 10);
  for (int i = 0; i < 10; ++i) {
    const QJsonObject unit = units[i].toObject();
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(unit["unit"].toInt(), i + 1);
    EXPECT_EQ(unit["port"].toString(), sim.UnitPath(i + 1));
    EXPECT_TRUE(unit["identity"].toString().startsWith("TamselGP8800"));
    if (i + 1 == 3) {
      EXPECT_EQ(unit["outcome"].toString(), "failed");
      EXPECT_EQ(unit["failure"].toString(), "命令执行错误!");
    } else if (i + 1 == 7) {
      EXPECT_EQ(unit["outcome"].toString(), "failed");
      EXPECT_TRUE(unit["failure"].toString().startsWith("Main Flash CheckSum Error,Chip=0x"))
          << unit["failure"].toString().toStdString();
    } else {
      EXPECT_EQ(unit["outcome"].toString(), "passed");
      EXPECT_TRUE(unit["failure"].isNull());
    }
  }
  const QJsonObject totals = json["totals"].toObject();
  EXPECT_EQ(totals["passed"].toInt(), 8);
  EXPECT_EQ(totals["failed"].toInt(), 2);

  // The production record has one line per unit, the failures among them.
  const std::vector<QJsonObject> record = Record();
  ASSERT_EQ(record.size(), 10u);
  int failed = 0;
  for (const QJsonObject& line : record) {
    EXPECT_EQ(line["operation"].toString(), "auto");
    if (line["outcome"].toString() == "failed") {
      ++failed;
      EXPECT_TRUE(line["unit"].toInt() == 3 || line["unit"].toInt() == 7);
    }
  }
  EXPECT_EQ(failed, 2);
}

TEST_F(CliRunTest, DownloadOnTwoGoodUnitsGivenByPortsEndsWith0) {
  ASSERT_TRUE(sim.Start(2, folder.path()));
  QFile::remove(folder.filePath("ConfigKvd.ini"));  // the ports come from the command line alone
  const RunResult result =
      Run({"run", project(), "--ports", sim.UnitPath(2) + "," + sim.UnitPath(1), "--download", "--report", report()});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString() << result.out.toStdString();
  EXPECT_EQ(result.out.count("Download Success!"), 2);
  const QJsonArray units = Report()["units"].toArray();
  ASSERT_EQ(units.size(), 2);
  EXPECT_EQ(units[0].toObject()["port"].toString(), sim.UnitPath(2));  // in the order given
  EXPECT_EQ(units[1].toObject()["outcome"].toString(), "passed");
  const std::vector<QJsonObject> record = Record();
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0]["operation"].toString(), "download");

  // A report that cannot be written fails the run, although every unit passed.
  const RunResult unwritten = Run({"run", project(), "--ports", sim.UnitPath(1), "--download", "--report",
                                   folder.filePath("no-such-folder/report.json")});
  EXPECT_EQ(unwritten.exitCode, 1);
  EXPECT_TRUE(unwritten.err.contains("cannot write")) << unwritten.err.toStdString();
}

TEST_F(CliRunTest, AUnitNotFoundByTheDeadlineFailsAsNotFound) {
  // Unit 2's port opens, but nothing on it ever answers.
  ASSERT_TRUE(sim.Start(2, folder.path(), {"--fault", "2:silent"}));
  const RunResult result = Run({"run", project(), "--ports", sim.UnitPath(1) + "," + sim.UnitPath(2), "--auto",
                                "--find-timeout", "1", "--report", report()});
  EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
  EXPECT_FALSE(result.out.contains("编程器 2 : Port")) << "its port opened: " << result.out.toStdString();
  const QJsonArray units = Report()["units"].toArray();
  ASSERT_EQ(units.size(), 2);
  EXPECT_EQ(units[0].toObject()["outcome"].toString(), "passed");
  EXPECT_EQ(units[1].toObject()["port"].toString(), sim.UnitPath(2));
  EXPECT_EQ(units[1].toObject()["outcome"].toString(), "failed");
  EXPECT_EQ(units[1].toObject()["failure"].toString(), "not found");
}

TEST_F(CliRunTest, PortsThatCannotBeOpenedAreNamedAtOnceWithTheSystemsReason) {
  ASSERT_TRUE(sim.Start(2, folder.path()));
  // Unit 2's port is held by another program, as by a second station on the same line.
  QSerialPort holder(sim.UnitPath(2));
  ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
  const QString absent = folder.filePath("no-such-port");
  const QStringList ports{sim.UnitPath(1), absent, sim.UnitPath(1), sim.UnitPath(2)};
  // A search deadline of an hour: the run must not wait for units whose ports did not open.
  const RunResult result =
      Run({"run", project(), "--ports", ports.join(','), "--download", "--find-timeout", "3600", "--report", report()});
  EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();

  const QString refusals[] = {
      "",
      "Port \"" + absent + "\" cannot be opened: No such file or directory",
      "Port \"" + sim.UnitPath(1) + "\" is listed for programmer 1 already: not opened twice",
      "Port \"" + sim.UnitPath(2) + "\" cannot be opened: Permission error while locking the device",
  };
  const QJsonArray units = Report()["units"].toArray();
  ASSERT_EQ(units.size(), 4);
  EXPECT_EQ(units[0].toObject()["outcome"].toString(), "passed");
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    // The pane line (mirrored on standard output), the unit's line on standard output and its report entry.
    EXPECT_TRUE(result.out.contains(QString("编程器 %1 : ").arg(i + 1) + refusals[i])) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QString("unit %1 (%2): failed: ").arg(i + 1).arg(ports[i]) + refusals[i]));
    EXPECT_EQ(units[i].toObject()["outcome"].toString(), "failed");
    EXPECT_EQ(units[i].toObject()["failure"].toString(), refusals[i]);
  }
  EXPECT_EQ(result.out.count("Download Success!"), 1);
}

TEST_F(CliRunTest, AnEmptyPortListIsSaidInThePane) {
  ASSERT_TRUE(sim.Start(1, folder.path()));
  QFile settings(folder.filePath("ConfigKvd.ini"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
  settings.write("units\n[Connection]\nTOTDEV=1\n");  // no DEV line: no port at all
  settings.close();
  const RunResult result = Run({"run", project(), "--download", "--report", report()});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.out.contains("No port to search for programmers on: the port list is empty!"))
      << result.out.toStdString();
  EXPECT_TRUE(result.err.contains("no port to find units on")) << result.err.toStdString();
  EXPECT_FALSE(QFile::exists(report()));
}

TEST_F(CliRunTest, AProjectThatCannotBeReadEndsWith1AndSendsNothing) {
  ASSERT_TRUE(sim.Start(1, folder.path()));
  QFile damaged(folder.filePath("damaged.PQX"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("Quorix and nothing else");
  damaged.close();
  for (const QString& path : {folder.filePath("missing.PQX"), damaged.fileName()}) {
    const RunResult result = Run({"run", path, "--auto", "--report", report()});
    EXPECT_EQ(result.exitCode, 1) << path.toStdString();
    EXPECT_TRUE(result.err.startsWith("tamselgp-cli run: ")) << result.err.toStdString();
    EXPECT_EQ(result.out, "") << "the station never started, so no port was opened";
    EXPECT_FALSE(QFile::exists(report()));
  }
}

TEST_F(CliRunTest, SigtermMidRunStillWritesTheReport) {
  // Unit 2 never answers the verification: it runs until the watchdog, long after the signal.
  ASSERT_TRUE(sim.Start(2, folder.path(), {"--fault", "2:lost-reply=verify"}));
  run.setWorkingDirectory(folder.path());
  run.start(cli(), {"run", project(), "--auto", "--report", report()});
  QString out;
  const auto waiting = [&] {
    return !out.contains("编程器 1 : Chip Verify Success!") || !out.contains("编程器 2 : 编程完成，执行校验......");
  };
  for (int waited = 0; waited < 200 && waiting(); ++waited) {
    run.waitForReadyRead(100);
    out += QString::fromUtf8(run.readAllStandardOutput());
  }
  ASSERT_FALSE(waiting()) << out.toStdString();
  run.terminate();
  ASSERT_TRUE(run.waitForFinished(20000));
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.exitCode(), 143);
  const QJsonObject json = Report();
  EXPECT_TRUE(json["interrupted"].toBool());
  const QJsonArray units = json["units"].toArray();
  ASSERT_EQ(units.size(), 2);
  EXPECT_EQ(units[0].toObject()["outcome"].toString(), "passed");
  EXPECT_EQ(units[1].toObject()["outcome"].toString(), "interrupted");
  EXPECT_EQ(units[1].toObject()["failure"].toString(), "interrupted by SIGTERM");
  EXPECT_EQ(json["totals"].toObject()["interrupted"].toInt(), 1);
}

}  // namespace
