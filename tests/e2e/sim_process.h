#pragma once

// tamselgp-sim as a child process for tests on real pseudo-terminals.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "support/port_alias.h"

namespace tamselgp::testing {

class SimProcess {
 public:
  SimProcess() = default;
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  ~SimProcess() { Stop(); }

  /// Starts `tamselgp-sim --units N --dir DIR` with the extra arguments and waits until it is ready. The
  /// connection settings file the simulator wrote then names each unit by a PortAlias of the test's own.
  bool Start(int units, const QString& dir, const QStringList& extra = {}) {
    process_.setProgram(qEnvironmentVariable("TAMSELGP_BIN_DIR") + "/tamselgp-sim");
    process_.setArguments(QStringList{"--units", QString::number(units), "--dir", dir} + extra);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // its errors and sanitizer reports
    process_.start();
    if (!process_.waitForStarted(10000)) return false;
    const QRegularExpression ready("^ready: (.+)\n", QRegularExpression::MultilineOption);
    if (!WaitForOutput(ready)) return false;
    return NameUnitsByAliases(units, ready.match(output_).captured(1));
  }

  /// Reads the simulator's output until it contains `text`; false when it ends or 20 s pass.
  bool WaitForOutput(const QString& text) {
    return WaitForOutput(QRegularExpression(QRegularExpression::escape(text)));
  }

  /// The name the station knows unit `number` (1..N) by: the alias in the connection settings file.
  QString UnitPath(int number) const {
    const auto index = static_cast<std::size_t>(number - 1);
    return index < aliases_.size() ? QString::fromStdString(aliases_[index]->Path()) : QString();
  }

  /// The pseudo-terminal of unit `number` (1..N), from the simulator's listing.
  QString UnitDevice(int number) const {
    const QRegularExpression line(QString("^unit %1: (\\S+)$").arg(number), QRegularExpression::MultilineOption);
    return line.match(output_).captured(1);
  }

  /// Ends the simulator as SIGTERM does and returns its exit code, -1 when it crashed.
  int Stop() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      process_.waitForFinished(10000);
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

  QProcess& Process() { return process_; }

 private:
  bool WaitForOutput(const QRegularExpression& pattern) {
    for (int waited = 0; waited < 200; ++waited) {
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
      if (pattern.match(output_).hasMatch()) return true;
      if (process_.state() == QProcess::NotRunning) return false;
      process_.waitForReadyRead(100);
    }
    return false;
  }

  /// Makes an alias for each unit and puts it in place of the unit's device in the settings file.
  bool NameUnitsByAliases(int units, const QString& settingsPath) {
    QFile settings(settingsPath);
    if (!settings.open(QIODevice::ReadOnly)) return false;
    QStringList lines = QString::fromUtf8(settings.read(64 * 1024)).split('\n');
    for (int number = 1; number <= units; ++number) {
      const QString device = UnitDevice(number);
      aliases_.push_back(std::make_unique<PortAlias>(device.toStdString()));
      const QString alias = QString::fromStdString(aliases_.back()->Path());
      const auto entry = lines.indexOf(QString("DEV%1=%2").arg(number).arg(device));
      if (device.isEmpty() || alias.isEmpty() || entry < 0) return false;
      lines[entry] = QString("DEV%1=%2").arg(number).arg(alias);
    }
    QSaveFile named(settingsPath);
    return named.open(QIODevice::WriteOnly) && named.write(lines.join('\n').toUtf8()) >= 0 && named.commit();
  }

  QProcess process_;
  QString output_;
  std::vector<std::unique_ptr<PortAlias>> aliases_;
};

}  // namespace tamselgp::testing
