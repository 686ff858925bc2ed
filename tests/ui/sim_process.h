#pragma once

// tamselgp-sim as a child process for tests on real pseudo-terminals.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tamselgp::testing {

class SimProcess {
 public:
  SimProcess() = default;
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess() { Stop(); }

  /// Starts `tamselgp-sim --units N --dir DIR` with the extra arguments and waits until it is ready.
  bool Start(int units, const QString& dir, const QStringList& extra = {}) {
    process_.setProgram(qEnvironmentVariable("TAMSELGP_BIN_DIR") + "/tamselgp-sim");
    process_.setArguments(QStringList{"--units", QString::number(units), "--dir", dir} + extra);
    process_.start();
    if (!process_.waitForStarted(10000)) return false;
    return WaitForOutput("ready: ");
  }

  /// Reads the simulator's output until it contains `text`; false when it ends or 20 s pass.
  bool WaitForOutput(const QString& text) {
    for (int waited = 0; waited < 200; ++waited) {
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
      if (output_.contains(text)) return true;
      if (process_.state() == QProcess::NotRunning) return false;
      process_.waitForReadyRead(100);
    }
    return false;
  }

  /// The slave path of unit `number` (1..N), from the simulator's listing.
  QString UnitPath(int number) const {
    const QRegularExpression line(QString("^unit %1: (\\S+)$").arg(number), QRegularExpression::MultilineOption);
    return line.match(output_).captured(1);
  }

  /// Ends the simulator as SIGTERM does and returns its exit code.
  int Stop() {
    if (process_.state() == QProcess::NotRunning) return process_.exitCode();
    process_.terminate();
    process_.waitForFinished(10000);
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

  QProcess& Process() { return process_; }

 private:
  QProcess process_;
  QString output_;
};

}  // namespace tamselgp::testing
