#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace tamselgp::testing {

/// The lock files QSerialPort keeps for an open port, named after the path it was given ("/dev/pts/5" takes
/// LCK..pts_5, a link "/tmp/x/port" LCK.._tmp_x_port) in the first lock folder it can use; those that exist.
inline QStringList LockFilesOf(const QString& port) {
  QString name = port.startsWith("/dev/") ? port.mid(5) : port;
  name.replace('/', '_');
  QStringList found;
  for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                             "/var/lock/lockdev", "/run/lock"}) {
    const QString path = QString(folder) + "/LCK.." + name;
    if (QFile::exists(path) && !found.contains(QFileInfo(path).canonicalFilePath())) {
      found.push_back(QFileInfo(path).canonicalFilePath());
    }
  }
  return found;
}

inline QCoreApplication& CoreApp() {
  static int argc = 1;
  static char name[] = "e2e";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  return application;
}

/// The real tamselgp binary copied into a folder of its own and run headless as a supervisor would
/// run it, with the information pane mirrored to its standard output.
class StationProcessFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreApp();
    ASSERT_TRUE(folder.isValid());
    const QString built = qEnvironmentVariable("TAMSELGP_BIN_DIR") + "/tamselgp";
    program = folder.filePath("tamselgp");
    ASSERT_TRUE(QFile::copy(built, program)) << built.toStdString();
  }

  /// A station still running ends as SIGTERM ends it, the way its close box does: exit code 0. Anything
  /// else, such as a crash or a sanitizer's finding at shutdown, fails the test.
  void TearDown() override {
    if (station.state() == QProcess::NotRunning) return;
    station.terminate();
    ASSERT_TRUE(station.waitForFinished(10000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0);
  }

  void StartStation(const QStringList& arguments = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TAMSELGP_INFO_STDOUT", "1");
    station.setProcessEnvironment(environment);
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // its warnings and sanitizer reports
    station.setWorkingDirectory(folder.path());
    station.start(program, arguments);
    ASSERT_TRUE(station.waitForStarted(10000));
  }

  /// Reads the station's output until `text` occurs `times` times; false when it ends or 20 s pass.
  bool WaitForLines(const QString& text, int times = 1) {
    for (int waited = 0; waited < 200; ++waited) {
      output += QString::fromUtf8(station.readAllStandardOutput());
      if (output.count(text) >= times) return true;
      if (station.state() == QProcess::NotRunning) return false;
      station.waitForReadyRead(100);
    }
    return false;
  }
  bool WaitForLine(const QString& text) { return WaitForLines(text, 1); }

  QTemporaryDir folder;
  QString program;
  QProcess station;
  QString output;
};

}  // namespace tamselgp::testing
