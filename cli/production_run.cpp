#include "production_run.h"

#include <algorithm>

#include "app/station_folders.h"
#include "qtports/termination_signals.h"

namespace tamselgp::cli {
namespace {

constexpr int kPollMs = 30;
/// How long the end of a run waits for the last requests (a download's restart) to leave the ports.
constexpr std::chrono::seconds kDrainLimit{2};

}  // namespace

ProductionRun::ProductionRun(RunOptions options, std::string appDir, std::ostream& out)
    : options_(std::move(options)), appDir_(std::move(appDir)) {
  app::StationPorts ports{clock_, prompter_, random_, sleeper_, catalog_};
  for (int i = 0; i < link::kChannelCount; ++i) {
    serialPorts_[i] = std::make_unique<simunits::StationSerialPort>(bench_);
    ports.serialPorts[i] = serialPorts_[i].get();
  }
  station_ = std::make_unique<app::Station>(ports);
  station_->EchoLogTo(&out);
  // Subscribed after the station's recorder: a unit's outcome reaches the run once its record line is written.
  station_->Subscribe(*this);
  station_->AddRecordListener(*this);
  poll_.setInterval(kPollMs);
  QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { Step(); });
}

ProductionRun::~ProductionRun() {
  station_->RemoveRecordListener(*this);
  station_->Unsubscribe(*this);
}

RunEnd ProductionRun::Run() {
  const app::StationFolders folders = app::StationFoldersFor(appDir_);
  station_->StartHeadless({folders.settings, options_.ports, folders.data});
  // The supervision timers follow the window model: Timer1's watchdog ends units that fall silent.
  timers_ = std::make_unique<qtports::StationTimers>(*station_);
  configured_ = std::min<int>(station_->State().ProgrammerCount, link::kChannelCount);
  if (station_->PortList().empty()) {
    station_->ScanProgrammers();  // as in the window, the search says in the pane that it has no port
    return RunEnd::NoPorts;
  }
  // Before any port is opened: a project that cannot be read sends nothing.
  if (!station_->OpenProject(options_.project)) return RunEnd::ProjectUnreadable;
  qtports::OnTerminationSignal(&poll_, [this](int signal) { Interrupt(signal); });
  station_->ScanProgrammers();
  findDeadline_ = Clock::now() + std::chrono::seconds(options_.findTimeoutSeconds);
  poll_.start();
  loop_.exec();
  return end_;
}

void ProductionRun::Step() {
  switch (phase_) {
    case Phase::Finding:
      if (SearchSettled() || Clock::now() >= findDeadline_) StartOperation();
      break;
    case Phase::Running:
      if (!AllEnded()) break;
      phase_ = Phase::Draining;
      drainDeadline_ = Clock::now() + kDrainLimit;
      [[fallthrough]];
    case Phase::Draining:
      if (!OutputPending() || Clock::now() >= drainDeadline_) Finish(RunEnd::Finished);
      break;
    case Phase::Done:
      break;
  }
}

void ProductionRun::StartOperation() {
  phase_ = Phase::Running;
  std::vector<int> found;
  for (int c = 0; c < configured_; ++c) {
    if (station_->Channel(c).Identified == 1) {
      found.push_back(c);
      units_[c].expected = true;
    } else {
      // A unit whose port did not open fails with the reason the pane gave, not as a unit that is absent.
      const std::string& refusal = station_->Channel(c).PortRefusal;
      EndUnit(c, "failed", refusal.empty() ? "not found" : refusal);
    }
  }
  if (found.empty()) return;
  if (options_.mode == RunMode::Download) {
    // As the command-line run: the project is read again and downloaded with the settings it restores.
    if (!station_->DownloadProject(options_.project, found)) {
      for (int c : found) EndUnit(c, "failed", "the project could not be read: no download was started");
      return Finish(RunEnd::ProjectLost);
    }
  } else {
    station_->Run(app::Operation::AutoProgram);
  }
  // A command that refused to start (its box is in the pane) leaves its units without an operation.
  for (int c : found) {
    if (!units_[c].began && !units_[c].ended) EndUnit(c, "failed", "not started");
  }
}

void ProductionRun::OperationBegan(int channel, operations::OperationKind) {
  Unit& unit = units_.at(channel);
  if (!unit.expected || unit.ended) return;
  unit.began = true;
  unit.start = Clock::now();
}

void ProductionRun::OperationEnded(int channel, const operations::OperationOutcome& outcome) {
  Unit& unit = units_.at(channel);
  if (!unit.began || unit.ended) return;
  EndUnit(channel, std::string(operations::OperationResultName(outcome.result)), outcome.failure);
}

void ProductionRun::RecordNotWritten(int channel, const std::string& error) {
  UnitResult& result = units_.at(channel).result;
  if (units_.at(channel).expected && result.recordError.empty()) result.recordError = error;
}

void ProductionRun::EndUnit(int channel, std::string outcome, std::string failure) {
  Unit& unit = units_.at(channel);
  unit.ended = true;
  unit.result.outcome = std::move(outcome);
  unit.result.failure = std::move(failure);
  if (unit.began) {
    unit.result.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - unit.start).count();
  }
}

bool ProductionRun::SearchSettled() const {
  if (station_->State().FoundCount >= configured_) return true;
  // A unit behind a port that did not open can never answer this search: waiting for it serves nothing.
  for (int c = 0; c < configured_; ++c) {
    if (station_->Channel(c).Identified != 1 && station_->Channel(c).PortRefusal.empty()) return false;
  }
  return true;
}

bool ProductionRun::AllEnded() const {
  return std::all_of(units_.begin(), units_.begin() + configured_, [](const Unit& unit) { return unit.ended; });
}

bool ProductionRun::OutputPending() const {
  return std::any_of(serialPorts_.begin(), serialPorts_.end(),
                     [](const auto& port) { return port->IsOpen() && port->BytesToWrite() > 0; });
}

void ProductionRun::Interrupt(int signal) {
  if (phase_ == Phase::Done) return;
  signal_ = signal;
  const std::string cause = "interrupted by " + qtports::SignalName(signal);
  // The station's shutdown records the operations still running as interrupted, for the same cause.
  station_->SetCloseCause(cause);
  // A unit whose pass only waits for it to keep quiet a moment longer has passed: it is told so first.
  station_->ConfirmPendingPasses();
  for (int c = 0; c < configured_; ++c) {
    if (!units_[c].ended) EndUnit(c, "interrupted", cause);
  }
  Finish(RunEnd::Interrupted);
}

void ProductionRun::Finish(RunEnd end) {
  if (phase_ == Phase::Done) return;
  phase_ = Phase::Done;
  end_ = end;
  poll_.stop();
  // The station's shutdown: ports closed, the pane's log written as the log configuration says.
  station_->Shutdown();
  loop_.quit();
}

RunReport ProductionRun::Report() const {
  RunReport report;
  report.project = options_.project;
  report.mode = options_.mode;
  report.interrupted = end_ == RunEnd::Interrupted;
  const std::vector<std::string>& ports = station_->PortList();
  for (int c = 0; c < configured_; ++c) {
    UnitResult result = units_[c].result;
    result.unit = c + 1;
    result.port = c < static_cast<int>(ports.size()) ? ports[c] : std::string();
    result.identity = units_[c].expected ? station_->Channel(c).Identity : std::string();
    report.units.push_back(std::move(result));
  }
  return report;
}

}  // namespace tamselgp::cli
