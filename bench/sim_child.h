#pragma once

// tamselgp-sim as a child process of a benchmark: started, waited for, its CPU time read while it runs,
// ended with SIGTERM.

#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace tamselgp::bench {

class SimChild {
 public:
  SimChild() = default;
  SimChild(const SimChild&) = delete;
  SimChild& operator=(const SimChild&) = delete;
  ~SimChild() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(10000);
  }

  /// Starts `program --units N --dir DIR` with the extra arguments; true once it says it is ready.
  bool Start(const QString& program, int units, const QString& dir, const QStringList& extra) {
    process_.setProgram(program);
    process_.setArguments(QStringList{"--units", QString::number(units), "--dir", dir} + extra);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10000)) {
      std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
      return false;
    }
    QByteArray output;
    for (int waited = 0; waited < 200 && !output.contains("ready: "); ++waited) {
      if (process_.state() == QProcess::NotRunning) break;
      process_.waitForReadyRead(100);
      output += process_.readAllStandardOutput();
    }
    return output.contains("ready: ");
  }

  /// User and system CPU time the simulator has used so far (from /proc; 0 when it cannot be read).
  double CpuSecondsSoFar() const {
    QFile stat(QString("/proc/%1/stat").arg(process_.processId()));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.read(4096);
    // Fields after the command name in brackets: state is field 3, utime 14 and stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    const double ticks = double(fields[11].toULongLong() + fields[12].toULongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
  }

 private:
  QProcess process_;
};

}  // namespace tamselgp::bench
