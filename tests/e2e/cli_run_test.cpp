// tamselgp-cli run as a line controller starts it: the real binary, copied into a folder of its own, against
// tamselgp-sim on pseudo-terminals; the exit code, the JSON report and the production record are its word.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>

#include "sim_process.h"
#include "station_process.h"
#include "support/link_frames.h"
#include "support/port_alias.h"
#include "support/raw_pty.h"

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

  using RunResult = tamselgp::testing::ProgramRun;
  RunResult Run(const QStringList& arguments) { return tamselgp::testing::RunToEnd(cli(), arguments, folder.path()); }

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

TEST_F(CliRunTest, UnitsThatAnswerShortTwiceOrRefuseFailAndAreNamed) {
  // Each hostile unit programs or verifies nothing it could be trusted for: the run ends with 3, and the
  // report and the record name every one of them as failed; only the sound unit passes.
  ASSERT_TRUE(sim.Start(5, folder.path(),
                        {"--fault", "2:bare-reply=verify", "--fault", "3:short-reply=blank-check", "--fault",
                         "4:status=program:0xC1", "--fault", "5:duplicate-reply"}));
  const RunResult result = Run({"run", project(), "--auto", "--report", report()});
  EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
  // A verify answered by a bare acknowledge carries no flags and sums: it fails, and says what came instead
  // of a success text.
  EXPECT_TRUE(result.out.contains("编程器 2 : An acknowledgement came where the verification's reply"))
      << result.out.toStdString();
  EXPECT_FALSE(result.out.contains("编程器 2 : 操作成功！")) << result.out.toStdString();
  EXPECT_TRUE(result.out.contains("编程器 3 : 数据包错误！")) << result.out.toStdString();
  EXPECT_TRUE(result.out.contains("编程器 4 : Pocket Error!")) << result.out.toStdString();
  for (int unit = 2; unit <= 5; ++unit) {
    EXPECT_FALSE(result.out.contains(QString("编程器 %1 : Chip Verify Success!").arg(unit))) << unit;
  }

  const QJsonArray units = Report()["units"].toArray();
  ASSERT_EQ(units.size(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(units[i].toObject()["outcome"].toString(), i == 0 ? "passed" : "failed");
  }
  const std::vector<QJsonObject> record = Record();
  ASSERT_EQ(record.size(), 5u);
  for (const QJsonObject& line : record) {
    EXPECT_EQ(line["outcome"].toString(), line["unit"].toInt() == 1 ? "passed" : "failed") << line["unit"].toInt();
  }
}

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

TEST_F(CliRunTest, NamesThatLeadToOneDeviceAreOnePort) {
  ASSERT_TRUE(sim.Start(1, folder.path()));
  // Unit 1 is named by a link to its pseudo-terminal; the other names lead there too, each with a lock
  // file of its own, so only the station can keep a second channel off the unit.
  const std::string device = std::filesystem::read_symlink(sim.UnitPath(1).toStdString()).string();
  ASSERT_TRUE(device.starts_with("/dev/pts/")) << device;
  const tamselgp::testing::PortAlias secondLink(device);
  ASSERT_FALSE(secondLink.Path().empty());
  const QStringList ports{sim.UnitPath(1), QString::fromStdString("/dev/pts/./" + device.substr(9)),
                          QString::fromStdString(secondLink.Path())};
  // Within the search deadline a station that let two channels share the unit ends with them unfound.
  const RunResult result =
      Run({"run", project(), "--ports", ports.join(','), "--download", "--find-timeout", "10", "--report", report()});
  EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();

  const QJsonArray units = Report()["units"].toArray();
  ASSERT_EQ(units.size(), 3);
  EXPECT_EQ(units[0].toObject()["outcome"].toString(), "passed");
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    const QString refusal =
        "Port \"" + ports[i] + "\" is listed for programmer 1 already, as \"" + ports[0] + "\": not opened twice";
    EXPECT_TRUE(result.out.contains(QString("编程器 %1 : ").arg(i + 1) + refusal)) << result.out.toStdString();
    EXPECT_EQ(units[i].toObject()["outcome"].toString(), "failed");
    EXPECT_EQ(units[i].toObject()["failure"].toString(), refusal);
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
  // Passes the sum, but its main data start 16 bytes into the image: the chip's first bytes would be blank.
  QFile sound(project());
  ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
  QByteArray moved = sound.readAll();
  sound.close();
  constexpr int kStartIndexAt = 4458;
  moved[kStartIndexAt] = 0x10;
  const int sumAt = moved.size() - 4 - 256;
  std::uint32_t sum = 0;
  for (int i = 0; i < sumAt; ++i) sum += static_cast<std::uint8_t>(moved[i]);
  for (int i = 0; i < 4; ++i) moved[sumAt + i] = static_cast<char>(sum >> (8 * i));
  QFile absurd(folder.filePath("moved.PQX"));
  ASSERT_TRUE(absurd.open(QIODevice::WriteOnly));
  absurd.write(moved);
  absurd.close();
  for (const QString& path : {folder.filePath("missing.PQX"), damaged.fileName(), absurd.fileName()}) {
    const RunResult result = Run({"run", path, "--auto", "--report", report()});
    EXPECT_EQ(result.exitCode, 1) << path.toStdString();
    EXPECT_TRUE(result.err.startsWith("tamselgp-cli run: ")) << result.err.toStdString();
    if (path == absurd.fileName()) {
      EXPECT_TRUE(result.err.contains("(result 17: the main data from image index 0x00000010 lie outside"))
          << result.err.toStdString();
    }
    EXPECT_EQ(result.out, "") << "the station never started, so no port was opened";
    EXPECT_FALSE(QFile::exists(report()));
  }
}

/// A hostile unit on a pseudo-terminal of the test's own: it answers the identify request, then never
/// answers again but trickles one 0xFF byte every two seconds, never a frame.
class TricklingUnit {
 public:
  TricklingUnit() {
    std::string path;
    master_ = tamselgp::testing::OpenRawPtyMaster(path);
    if (master_ >= 0) alias_.emplace(path);
  }
  TricklingUnit(const TricklingUnit&) = delete;
  TricklingUnit& operator=(const TricklingUnit&) = delete;
  ~TricklingUnit() {
    if (master_ >= 0) ::close(master_);
  }

  QString Path() const { return alias_ ? QString::fromStdString(alias_->Path()) : QString(); }

  /// Reads what the station sent and answers or trickles; call it often.
  void Serve() {
    std::array<std::uint8_t, 4096> chunk{};
    for (ssize_t n; (n = ::read(master_, chunk.data(), chunk.size())) > 0;) {
      received_.insert(received_.end(), chunk.begin(), chunk.begin() + n);
    }
    const auto identify = std::search(received_.begin(), received_.end(), tamselgp::link::kIdentifyRequest.begin(),
                                      tamselgp::link::kIdentifyRequest.begin() + 5);
    if (identify != received_.end()) {
      received_.clear();
      Send(tamselgp::testing::Frame(tamselgp::testing::IdentifyReply("TamselGP8800 V2.07")));
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextByte_) {
      Send({0xFF});
      nextByte_ = now + std::chrono::seconds(2);
    }
  }

 private:
  void Send(const tamselgp::testing::Bytes& bytes) {
    [[maybe_unused]] const ssize_t written = ::write(master_, bytes.data(), bytes.size());
  }

  int master_{-1};
  std::optional<tamselgp::testing::PortAlias> alias_;
  tamselgp::testing::Bytes received_;
  std::chrono::steady_clock::time_point nextByte_{};
};

TEST_F(CliRunTest, ATricklingUnitTimesOutAndTheRunEnds) {
  TricklingUnit trickler;
  ASSERT_FALSE(trickler.Path().isEmpty());
  ASSERT_TRUE(sim.Start(1, folder.path()));
  run.setWorkingDirectory(folder.path());
  run.start(cli(),
            {"run", project(), "--ports", sim.UnitPath(1) + "," + trickler.Path(), "--auto", "--report", report()});
  ASSERT_TRUE(run.waitForStarted(10000));
  // The blank check's budget is about 17 s; a byte every 2 s must not stretch it.
  for (int waited = 0; waited < 900 && run.state() != QProcess::NotRunning; ++waited) {
    trickler.Serve();
    run.waitForFinished(100);
  }
  ASSERT_EQ(run.state(), QProcess::NotRunning) << "still running after 90 s";
  EXPECT_EQ(run.exitCode(), 3);
  const QString out = QString::fromUtf8(run.readAllStandardOutput());
  EXPECT_TRUE(out.contains("编程器 2 : 命令执行操作超时！")) << out.toStdString();
  const QJsonArray units = Report()["units"].toArray();
  ASSERT_EQ(units.size(), 2);
  EXPECT_EQ(units[0].toObject()["outcome"].toString(), "passed");
  const QJsonObject trickling = units[1].toObject();
  EXPECT_EQ(trickling["identity"].toString(), "TamselGP8800 V2.07");
  EXPECT_EQ(trickling["outcome"].toString(), "timed-out");
  EXPECT_EQ(trickling["failure"].toString(), "命令执行操作超时！");
  EXPECT_GE(trickling["duration_ms"].toInt(), 15000) << "at least the fixed part of the budget";
}

// The production record is appended beside the logs; when the disk takes only part of a line, the line is
// taken back, the run says so (exit 1, standard error, the report and the pane), and the record holds
// whole lines only. The run is started in a shell whose file-size limit (2 blocks of 512 bytes) the record,
// filled up to 1,000 bytes beforehand, reaches; SIGXFSZ is ignored, so a write past it fails with EFBIG
// as on a full disk. The log is off: it would be cut by the limit too.
TEST_F(CliRunTest, ARecordLineTheDiskCannotTakeIsReportedAndTheRecordStaysWhole) {
  ASSERT_TRUE(sim.Start(1, folder.path()));
  QFile config(folder.filePath("GenLogX.cfg"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write("[ConfigLog]\r\nDnLog\r\n[EndCfg]\r\n");
  config.close();
  ASSERT_TRUE(QDir(folder.path()).mkdir("RuzodiLogS"));
  const QString recordPath = folder.filePath("RuzodiLogS/production-record.jsonl");
  QByteArray earlier =
      R"({"time":"2026-12-14T01:48:16.123Z","unit":1,"port":"COM3","identity":null,"operation":"auto","serial":null,)"
      R"("main_sum":null,"main_sum_kind":null,"outcome":"failed","error":")";
  earlier += QByteArray(1000 - earlier.size() - 3, 'e') + "\"}\n";
  ASSERT_EQ(earlier.size(), 1000);
  QFile record(recordPath);
  ASSERT_TRUE(record.open(QIODevice::WriteOnly));
  record.write(earlier);
  record.close();

  QProcess shell;
  shell.setWorkingDirectory(folder.path());
  shell.start("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"", cli(), "run", project(), "--auto",
                          "--report", report()});
  ASSERT_TRUE(shell.waitForFinished(120000));
  const QString out = QString::fromUtf8(shell.readAllStandardOutput());
  const QString err = QString::fromUtf8(shell.readAllStandardError());
  EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(shell.exitCode(), 1) << err.toStdString() << out.toStdString();
  const QString reason = "cannot append to '" + recordPath + "': File too large";
  EXPECT_EQ(err, "tamselgp-cli run: unit 1: the production record line was not written: " + reason + "\n");
  EXPECT_TRUE(out.contains("The production record is not written: " + reason + ".")) << out.toStdString();
  const QJsonObject unit = Report()["units"].toArray()[0].toObject();
  EXPECT_EQ(unit["outcome"].toString(), "passed");
  EXPECT_EQ(unit["record_error"].toString(), reason);
  ASSERT_TRUE(record.open(QIODevice::ReadOnly));
  EXPECT_EQ(record.readAll(), earlier) << "the record is as it was";
  record.close();

  // With room again the next run's line is whole, on a line of its own.
  const RunResult again = Run({"run", project(), "--auto", "--report", report()});
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_TRUE(Report()["units"].toArray()[0].toObject()["record_error"].isNull());
  const std::vector<QJsonObject> lines = Record();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["outcome"].toString(), "failed");
  EXPECT_EQ(lines[1]["outcome"].toString(), "passed");
  EXPECT_EQ(lines[1]["unit"].toInt(), 1);
}

struct SignalCase {
  int signal;
  const char* name;
  int exitCode;  // the shell's code for a program the signal ended: 128 + its number
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class CliRunSignalTest : public CliRunTest, public ::testing::WithParamInterface<SignalCase> {};

// SIGTERM, and SIGHUP as SIGTERM, end a run cleanly: the unit still verifying is interrupted in the report
// and in the record, the ports' lock files are removed, and the exit code is the shell's for the signal.
TEST_P(CliRunSignalTest, ASignalMidRunStillWritesTheReportAndTheRecord) {
  const SignalCase& c = GetParam();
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
  const QStringList locks =
      tamselgp::testing::LockFilesOf(sim.UnitPath(1)) + tamselgp::testing::LockFilesOf(sim.UnitPath(2));
  ASSERT_EQ(locks.size(), 2) << "the open ports' lock files";
  ::kill(static_cast<pid_t>(run.processId()), c.signal);
  ASSERT_TRUE(run.waitForFinished(20000));
  out += QString::fromUtf8(run.readAllStandardOutput());
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.exitCode(), c.exitCode);
  const QString cause = QString("interrupted by ") + c.name;
  const QJsonObject json = Report();
  EXPECT_TRUE(json["interrupted"].toBool());
  const QJsonArray units = json["units"].toArray();
  ASSERT_EQ(units.size(), 2);
  EXPECT_EQ(units[0].toObject()["outcome"].toString(), "passed");
  EXPECT_EQ(units[1].toObject()["outcome"].toString(), "interrupted");
  EXPECT_EQ(units[1].toObject()["failure"].toString(), cause);
  EXPECT_EQ(json["totals"].toObject()["interrupted"].toInt(), 1);

  // The record tells of the chip left half programmed as the report does; the pane shows it as a failure.
  const std::vector<QJsonObject> record = Record();
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0]["unit"].toInt(), 1);
  EXPECT_EQ(record[0]["outcome"].toString(), "passed");
  EXPECT_EQ(record[1]["unit"].toInt(), 2);
  EXPECT_EQ(record[1]["operation"].toString(), "auto");
  EXPECT_EQ(record[1]["outcome"].toString(), "interrupted");
  EXPECT_EQ(record[1]["error"].toString(), cause);
  EXPECT_TRUE(out.contains("编程器 2 : Operation " + cause + "!")) << out.toStdString();
  for (const QString& lock : locks) EXPECT_FALSE(QFile::exists(lock)) << lock.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, CliRunSignalTest,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM", 143}, SignalCase{SIGHUP, "SIGHUP", 129}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
