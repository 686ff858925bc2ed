#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "app/station.h"
#include "app/unattended_prompter.h"
#include "platform/mt_random.h"
#include "qtports/qt_clock.h"
#include "qtports/qt_port_catalog.h"
#include "qtports/qt_sleeper.h"
#include "qtports/station_timers.h"
#include "run_options.h"
#include "run_report.h"
#include "simunits/simulated_units_catalog.h"
#include "simunits/station_serial_port.h"

namespace tamselgp::cli {

/// How a production run ended.
enum class RunEnd {
  Finished,           // every configured unit has its outcome
  Interrupted,        // SIGHUP, SIGINT or SIGTERM; the units still running are "interrupted"
  ProjectUnreadable,  // the project could not be opened at the start: nothing was sent to the units
  ProjectLost,        // the project could not be read again when the download began: no download started
  NoPorts,            // neither --ports, "ConfigKvd.ini" nor the system named a port
};

/// An unattended production run on the station core without a window: the station's own start-up, port
/// list, project, programmer search, download or automatic programming, supervision timers and production
/// record, on QSerialPort (or simulated units, "sim:N") and QTimer in the caller's Qt event loop. It follows the units
/// as an observer of the engine (and the record's failures as a listener of the recorder) and collects one result per
/// configured unit.
class ProductionRun final : public operations::EngineObserver, public app::RecordListener {
 public:
  /// `appDir` is the folder of the executable, the station's folders follow from it (app::StationFoldersFor);
  /// `out` gets every pane line as it is written.
  ProductionRun(RunOptions options, std::string appDir, std::ostream& out);
  ~ProductionRun() override;
  ProductionRun(const ProductionRun&) = delete;
  ProductionRun& operator=(const ProductionRun&) = delete;

  /// Runs to the end. Needs a QCoreApplication; call once.
  RunEnd Run();
  /// The result of each configured unit, in unit order.
  RunReport Report() const;
  /// The signal that ended the run; 0 when none did.
  int Signal() const { return signal_; }

  void OperationBegan(int channel, operations::OperationKind kind) override;
  void OperationEnded(int channel, const operations::OperationOutcome& outcome) override;
  void RecordNotWritten(int channel, const std::string& error) override;

 private:
  enum class Phase { Finding, Running, Draining, Done };
  struct Unit {
    bool expected{false};  // found, and given the operation
    bool began{false};
    bool ended{false};
    std::chrono::steady_clock::time_point start;
    UnitResult result;
  };
  using Clock = std::chrono::steady_clock;

  void Step();
  /// True once every configured unit has answered, or its port did not open.
  bool SearchSettled() const;
  void StartOperation();
  void EndUnit(int channel, std::string outcome, std::string failure);
  bool AllEnded() const;
  bool OutputPending() const;
  void Interrupt(int signal);
  void Finish(RunEnd end);

  RunOptions options_;
  std::string appDir_;
  qtports::QtClock clock_;
  platform::MtRandom random_;
  qtports::QtSleeper sleeper_;
  qtports::QtPortCatalog systemPorts_;
  simunits::SimulatedUnitsCatalog catalog_{systemPorts_, simunits::SimulatedUnitsAsked()};
  simunits::UnitBench bench_;  // the units "sim:N" port names open in this process
  std::array<std::unique_ptr<simunits::StationSerialPort>, link::kChannelCount> serialPorts_;
  app::UnattendedPrompter prompter_;  // the station writes each box's text to the pane in a run
  std::unique_ptr<app::Station> station_;
  std::unique_ptr<qtports::StationTimers> timers_;
  QEventLoop loop_;
  QTimer poll_;
  Phase phase_{Phase::Finding};
  RunEnd end_{RunEnd::Finished};
  int configured_{0};
  Clock::time_point findDeadline_;
  Clock::time_point drainDeadline_;
  std::array<Unit, link::kChannelCount> units_;
  int signal_{0};
};

}  // namespace tamselgp::cli
