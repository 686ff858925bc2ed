// Automatic programming of a 2 MiB main flash on ten units over pseudo-terminals: tamselgp-sim as a child
// process, the station core on QSerialPort and the Qt event loop in this process, no window. One run is
// one Auto command, from the click to the last "Chip Verify Success!", on fresh (blank) chips.
//
//   ten_unit_bench [--wire-rate] [--runs R] [--units N] [--part PART] [--sim PATH]
//
// Unpaced, it reports the station's throughput against the aggregate wire limit (N x 90,909 B/s) and its
// CPU time per 4 KiB block. With --wire-rate (tamselgp-sim --fault all:wire-rate) it reports the run
// against the wire-time bound of what the run sent and received (see WireBound).
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/station.h"
#include "app/untouched_controls.h"
#include "counting_port.h"
#include "platform/mt_random.h"
#include "qtports/qt_clock.h"
#include "qtports/qt_port_catalog.h"
#include "qtports/qt_serial_port.h"
#include "qtports/qt_sleeper.h"
#include "qtports/station_timers.h"
#include "sim_child.h"

namespace {

using namespace tamselgp;
using Seconds = std::chrono::duration<double>;
using bench::PortCounts;

constexpr double kWireBytesPerSecond = double(platform::kBaudRate) / platform::kBitsPerByte;  // 90,909
constexpr int kFindDeadlineMs = 20000;
constexpr int kRunDeadlineMs = 600000;  // a safety net: a paced 2 MiB run takes about 25 s

struct Options {
  bool wireRate{false};
  int runs{3};
  int units{link::kChannelCount};
  std::string part{"R7F7015613xxx"};  // RH850/F1Kx, 2 MiB main flash
  QString sim;
};

/// Message boxes go to standard error; the bench never runs a command that asks for a file or dialog.
class BenchPrompter final : public platform::Prompter {
 public:
  int messages{0};
  void ShowMessage(const std::string& text, platform::MessageKind) override {
    ++messages;
    std::fprintf(stderr, "message box: %s\n", text.c_str());
  }
  bool ConfirmOkAbort(const std::string& text, platform::MessageKind kind) override {
    ShowMessage(text, kind);
    return false;
  }
  std::optional<platform::FileChoice> ChooseOpenFile(const platform::FileDialogRequest&) override { return {}; }
  std::optional<platform::FileChoice> ChooseSaveFile(const platform::FileDialogRequest&) override { return {}; }
  platform::DialogResult ShowDialog(platform::DialogId) override { return platform::DialogResult::Closed; }
};

/// CPU time of the calling thread (all station logic and Qt's serial I/O run on it) and of the process.
struct CpuTimes {
  double thread{0};
  double process{0};
};

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

CpuTimes CpuNow() {
  return {CpuSeconds(RUSAGE_THREAD), CpuSeconds(RUSAGE_SELF)};
}

struct RunResult {
  bool ok{false};
  double wall{0};
  CpuTimes cpu;
  double simCpu{0};
  std::uint64_t blocks{0};  // 4 KiB program requests
  std::uint64_t mainBytes{0};
  std::vector<PortCounts> ports;
};

/// Waits in the event loop until `done` holds or the deadline passes; checks every millisecond.
bool WaitFor(const std::function<bool()>& done, int deadlineMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

/// Random bytes (a few of them need escaping on the wire, as in real code) as a binary object file.
std::string WriteObjectFile(const QString& dir, std::size_t size) {
  std::string bytes(size, '\0');
  std::mt19937 random(2026);
  for (char& byte : bytes) byte = static_cast<char>(random());
  const std::string path = (dir + "/object.bin").toStdString();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

/// The station, its ports and timers for one run.
struct Rig {
  Rig() {
    app::StationPorts ports{clock, prompter, random, sleeper, catalog};
    for (int i = 0; i < link::kChannelCount; ++i) {
      counted[i] = std::make_unique<bench::CountingPort>(serial[i]);
      ports.serialPorts[i] = counted[i].get();
    }
    station = std::make_unique<app::Station>(ports);
    controls = std::make_unique<app::UntouchedControls>(*station);
    timers = std::make_unique<qtports::StationTimers>(*station);
  }

  qtports::QtClock clock;
  BenchPrompter prompter;
  platform::MtRandom random;
  qtports::QtSleeper sleeper;
  qtports::QtPortCatalog catalog;
  std::array<qtports::QtSerialPort, link::kChannelCount> serial;
  std::array<std::unique_ptr<bench::CountingPort>, link::kChannelCount> counted;
  std::unique_ptr<app::Station> station;
  std::unique_ptr<app::UntouchedControls> controls;  // the settings of a window nobody touched
  std::unique_ptr<qtports::StationTimers> timers;
};

/// Starts the station in `dir` (where the simulator wrote the settings file), waits until it has found
/// every unit, selects the chip and loads random bytes over its whole main flash.
bool PrepareStation(Rig& rig, const QString& dir, const Options& options) {
  app::Station& station = *rig.station;
  station.Start({dir.toStdString(), {}, dir.toStdString()});
  if (!WaitFor([&] { return station.State().FoundCount == options.units; }, kFindDeadlineMs)) {
    std::fprintf(stderr, "only %d of %d units found\n", station.State().FoundCount, options.units);
    return false;
  }
  if (!station.SelectChip(options.part)) {
    std::fprintf(stderr, "no part %s in the chip table\n", options.part.c_str());
    return false;
  }
  const std::size_t mainBytes = std::size_t{station.Chip().MainFlashKB} * 1024;
  station.LoadMainFile(WriteObjectFile(dir, mainBytes), app::LoadMode::First, station.Chip().MainFlashStart);
  return station.State().ObjectLoaded && rig.prompter.messages == 0;
}

/// Counts the units whose verification passed, from the station's log lines, and stops the event loop
/// once all have.
class VerifiedUnits final : public app::StationObserver {
 public:
  VerifiedUnits(QEventLoop& loop, int units) : loop_(loop), units_(units) {}
  void LogLineAdded(const std::string& line) override {
    if (line.find("Chip Verify Success!") != std::string::npos && ++verified == units_) loop_.quit();
  }
  int verified{0};

 private:
  QEventLoop& loop_;
  int units_;
};

/// One Auto command, from the click to the last unit's "Chip Verify Success!". The log's observer stops
/// the event loop then, so nothing polls while the units work.
RunResult MeasureAuto(Rig& rig, const bench::SimChild& sim, const Options& options) {
  app::Station& station = *rig.station;
  RunResult result;
  QEventLoop loop;
  VerifiedUnits units(loop, options.units);
  station.AddObserver(units);
  const int& verified = units.verified;
  QTimer::singleShot(kRunDeadlineMs, &loop, &QEventLoop::quit);
  for (auto& port : rig.counted) port->ResetCounts();
  const double simCpu0 = sim.CpuSecondsSoFar();
  const CpuTimes cpu0 = CpuNow();
  const auto t0 = std::chrono::steady_clock::now();
  station.Run(app::Operation::AutoProgram);
  loop.exec();
  const auto t1 = std::chrono::steady_clock::now();
  const CpuTimes cpu1 = CpuNow();
  result.simCpu = sim.CpuSecondsSoFar() - simCpu0;
  station.RemoveObserver(units);

  result.ok = verified == options.units && rig.prompter.messages == 0;
  if (!result.ok) std::fprintf(stderr, "%d of %d units verified\n", verified, options.units);
  result.wall = Seconds(t1 - t0).count();
  result.cpu = {cpu1.thread - cpu0.thread, cpu1.process - cpu0.process};
  result.mainBytes = std::uint64_t{station.Chip().MainFlashKB} * 1024;
  result.blocks = std::uint64_t(options.units) * station.Chip().MainFlashParam / link::kBlocksPerRequest;
  for (int i = 0; i < options.units; ++i) result.ports.push_back(rig.counted[i]->Counts());
  return result;
}

/// One run on fresh units: nothing in `ports` when it could not be set up.
RunResult RunOnce(const Options& options) {
  QTemporaryDir dir;
  std::ofstream((dir.path() + "/" + QString::fromUtf8(app::kFirmwareFileName.data())).toStdString());
  bench::SimChild sim;
  QStringList extra;
  if (options.wireRate)
    extra << "--fault"
          << "all:wire-rate";
  if (!sim.Start(options.sim, options.units, dir.path(), extra)) return {};
  Rig rig;
  if (!PrepareStation(rig, dir.path(), options)) return {};
  return MeasureAuto(rig, sim, options);
}

/// The wire-time bound of one unit: every byte the station sent and the unit answered crosses a line of
/// 90,909 bytes a second, and the link is half duplex (the unit answers a request once it has it all, the
/// station sends the next once it has the answer), so the two directions add up.
double WireBound(const PortCounts& counts) {
  return double(counts.bytesSent + counts.bytesReceived) / kWireBytesPerSecond;
}

/// Throughput against the aggregate wire limit, and the CPU time the station and the simulator took.
void ReportThroughput(const Options& options, const RunResult& r, int run) {
  const double throughput = double(r.mainBytes) * options.units / 1e6 / r.wall;
  const double wireLimit = options.units * kWireBytesPerSecond / 1e6;
  std::printf("run %d: %s, %.3f s for %d x %llu KiB: %.2f MB/s = %.1fx the wire limit of %.3f MB/s\n", run,
              r.ok ? "ok" : "FAILED", r.wall, options.units, static_cast<unsigned long long>(r.mainBytes / 1024),
              throughput, throughput / wireLimit, wireLimit);
  std::printf("  station CPU: thread %.3f s (%.1f %% of wall), process %.3f s; %.1f us per 4 KiB block (%llu blocks)\n",
              r.cpu.thread, 100.0 * r.cpu.thread / r.wall, r.cpu.process, 1e6 * r.cpu.thread / double(r.blocks),
              static_cast<unsigned long long>(r.blocks));
  std::printf("  simulator CPU: %.3f s\n", r.simCpu);
}

/// What the station sent and received on each unit's port (unit 1 only unless `allUnits`).
void ReportCounts(const RunResult& r, bool allUnits) {
  for (std::size_t u = 0; u < (allUnits ? r.ports.size() : 1); ++u) {
    const PortCounts& c = r.ports[u];
    std::printf("  unit %zu: %llu requests, %llu bytes sent, %llu received, wire bound %.3f s\n", u + 1,
                static_cast<unsigned long long>(c.requests), static_cast<unsigned long long>(c.bytesSent),
                static_cast<unsigned long long>(c.bytesReceived), WireBound(c));
  }
}

/// The run against the wire-time bound of its slowest unit.
void ReportWireBound(const RunResult& r) {
  const auto slowest = std::max_element(r.ports.begin(), r.ports.end(), [](const PortCounts& a, const PortCounts& b) {
    return WireBound(a) < WireBound(b);
  });
  const double bound = WireBound(*slowest);
  std::printf("  wire bound of the run (unit %td): %.3f s; run / bound = %.4f (%+.2f %%), %.0f us a request above it\n",
              slowest - r.ports.begin() + 1, bound, r.wall / bound, 100.0 * (r.wall / bound - 1.0),
              1e6 * (r.wall - bound) / double(slowest->requests));
}

bool ParseOptions(const QStringList& args, Options& options) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--wire-rate") {
      options.wireRate = true;
    } else if (arg == "--runs" && hasValue) {
      options.runs = args[++i].toInt();
    } else if (arg == "--units" && hasValue) {
      options.units = args[++i].toInt();
    } else if (arg == "--part" && hasValue) {
      options.part = args[++i].toStdString();
    } else if (arg == "--sim" && hasValue) {
      options.sim = args[++i];
    } else {
      return false;
    }
  }
  return options.runs >= 1 && options.units >= 1 && options.units <= link::kChannelCount;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  Options options;
  options.sim = QCoreApplication::applicationDirPath() + "/../bin/tamselgp-sim";
  if (!ParseOptions(QCoreApplication::arguments(), options)) {
    std::fputs("usage: ten_unit_bench [--wire-rate] [--runs R] [--units 1..10] [--part PART] [--sim PATH]\n", stderr);
    return 2;
  }
  std::printf("%d units, %s, simulator %s\n", options.units, options.part.c_str(),
              options.wireRate ? "paced at the wire rate" : "unpaced");
  std::vector<double> walls;
  bool allOk = true;
  for (int run = 1; run <= options.runs; ++run) {
    const RunResult result = RunOnce(options);
    if (result.ports.empty()) return 1;
    ReportThroughput(options, result, run);
    ReportCounts(result, options.wireRate);
    if (options.wireRate) ReportWireBound(result);
    walls.push_back(result.wall);
    allOk = allOk && result.ok;
  }
  std::sort(walls.begin(), walls.end());
  std::printf("median wall time: %.3f s\n", walls[walls.size() / 2]);
  return allOk ? 0 : 1;
}
