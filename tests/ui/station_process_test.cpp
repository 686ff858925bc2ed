// The real tamselgp binary, copied into a folder of its own and run headless as a supervisor would.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

namespace {

// Built once on first call and reused by every test, since Qt allows only one core application per
// process.
QCoreApplication& CoreApp() {
  static int argc = 1;
  static char name[] = "e2e";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  return application;
}

class StationProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreApp();
    ASSERT_TRUE(folder.isValid());
    const QString built = qEnvironmentVariable("TAMSELGP_BIN_DIR") + "/tamselgp";
    // The copy sits in the temporary folder, so each test runs the program in a folder of its own
    // that is removed afterwards.
    program = folder.filePath("tamselgp");
    ASSERT_TRUE(QFile::copy(built, program)) << built.toStdString();
  }

  void StartStation(const QStringList& arguments = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program open its windows with no display attached.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TAMSELGP_INFO_STDOUT", "1");
    station.setProcessEnvironment(environment);
    // The program runs in the temporary folder, where the tests place ResDW.Txt and Kelvane.FWR
    // and later check for them.
    station.setWorkingDirectory(folder.path());
    station.start(program, arguments);
    ASSERT_TRUE(station.waitForStarted(10000));
  }

  /// Reads standard output until a line contains `text`; false when the station ends or 20 s pass.
  bool WaitForLine(const QString& text) {
    // 200 rounds of at most 100 ms each give the 20 s limit; output keeps growing across calls, so
    // a later call also matches text that an earlier call already read.
    for (int waited = 0; waited < 200; ++waited) {
      output += QString::fromUtf8(station.readAllStandardOutput());
      if (output.contains(text)) return true;
      // The exit check comes after the read, so text printed just before the program ended is
      // still matched.
      if (station.state() == QProcess::NotRunning) return false;
      station.waitForReadyRead(100);
    }
    return false;
  }

  QTemporaryDir folder;
  QString program;
  QProcess station;
  QString output;
};

TEST_F(StationProcessTest, GreetsDeletesStaleResultAndEndsCleanlyOnSigterm) {
  // A leftover result file is planted before start, and the test expects the program to have
  // deleted it.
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
  // terminate sends SIGTERM, and a normal exit with code 0 shows the program handled the signal
  // instead of being killed by it.
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 0);
}

TEST_F(StationProcessTest, CommandLineWithMissingProjectIsReportedAndSigintEndsTheRun) {
  // An empty firmware file is enough to keep the missing-firmware message out of the output.
  QFile firmware(folder.filePath("Kelvane.FWR"));
  ASSERT_TRUE(firmware.open(QIODevice::WriteOnly));
  firmware.close();
  const QString project = folder.filePath("absent.pqx");
  StartStation({project, "off"});
  ASSERT_TRUE(WaitForLine("File of \"" + project + "\" is not Found!")) << output.toStdString();
  EXPECT_FALSE(output.contains("Kelvane.FWR"));
  ::kill(static_cast<pid_t>(station.processId()), SIGINT);
  ASSERT_TRUE(station.waitForFinished(10000));
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 0);
}

}  // namespace
