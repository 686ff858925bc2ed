#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include "support/qt_core_app.h"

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

/// The file name of our program `name` as built: with ".exe" on Windows.
inline QString ProgramFile(const QString& name) {
#ifdef _WIN32
  return name + ".exe";
#else
  return name;
#endif
}

/// The path of our program `name` in the build's bin folder.
inline QString BuiltProgram(const QString& name) {
  return qEnvironmentVariable("TAMSELGP_BIN_DIR") + "/" + ProgramFile(name);
}

/// Copies our program `name` from the build into `folder`, with what it loads beside it on Windows (the
/// DLLs, the platform plugin and the style), so it runs from there as from an unpacked zip; its path.
inline QString CopyProgram(const QString& name, const QDir& folder) {
  const QDir built(qEnvironmentVariable("TAMSELGP_BIN_DIR"));
  QStringList files{ProgramFile(name)};
#ifdef _WIN32
  files << built.entryList({"*.dll"}, QDir::Files);
  for (const QString& plugins : QStringList{"platforms", "styles"}) {
    folder.mkpath(plugins);
    for (const QString& dll : QDir(built.filePath(plugins)).entryList({"*.dll"}, QDir::Files)) {
      files << plugins + "/" + dll;
    }
  }
#endif
  for (const QString& file : files) {
    EXPECT_TRUE(QFile::copy(built.filePath(file), folder.filePath(file))) << built.filePath(file).toStdString();
  }
  return folder.filePath(ProgramFile(name));
}

/// What a program run to its end said: its exit code (-1 when it crashed), standard output and error.
struct ProgramRun {
  int exitCode{-1};
  QString out;
  QString err;
};

/// Runs `program` in `folder` with `environment` until it ends (a failed expectation when it does not).
inline ProgramRun RunToEnd(const QString& program, const QStringList& arguments, const QString& folder,
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(folder);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

/// The real tamselgp binary copied into a folder of its own and run headless as a supervisor would
/// run it, with the information pane mirrored to its standard output.
class StationProcessFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreApp();
    ASSERT_TRUE(folder.isValid());
    program = CopyProgram("tamselgp", QDir(folder.path()));
    ASSERT_FALSE(HasFailure());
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
#ifdef _WIN32
    // The real window, on the platform plugin found beside the copied program (under Wine, in Xvfb).
    environment.insert("QT_QPA_PLATFORM", "windows");
#else
    environment.insert("QT_QPA_PLATFORM", "offscreen");
#endif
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
  bool WaitForLine(const QString& text) {
    return WaitForLines(text, 1);
  }

  QTemporaryDir folder;
  QString program;
  QProcess station;
  QString output;
};

}  // namespace tamselgp::testing
