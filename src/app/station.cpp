/*
 * Wires the station's parts together and turns their callbacks into StationObserver events. The
 * constructor hands the platform ports, the firmware image and the station's own state to the
 * engine. It then subscribes the station, the latest-downloads account and the recorder to the
 * engine, in that order. Every event reaches observers through Notify, which tolerates observers
 * being added or removed mid-event. The log configuration is read from and saved to "GenLogX.cfg"
 * in AppDir. Shutdown runs at most once and writes the log only if Start ran.
 */
#include "app/station.h"

#include <algorithm>

#include "fileio/utf8_path.h"
#include "log/log_config_file.h"
#include "log/log_writer.h"

namespace tamselgp::app {
namespace {

/// The log configuration as "GenLogX.cfg" gives it, line by line.
class LogConfigReader final : public log::LogConfigControls {
 public:
  explicit LogConfigReader(log::LogConfig& config) : config_(config) {}
  void CheckBoxLogClick(bool checked) override { config_.enabled = checked; }
  // A creation choice resets the customer-file mode to NewFile, so a mode line only counts when it
  // comes after the creation line.
  void RadioGrpCreatClick(log::LogCreation creation) override {
    config_.creation = creation;
    config_.customerMode = log::CustomerFileMode::NewFile;
  }
  void RadioGrpModClick(log::CustomerFileMode mode) override { config_.customerMode = mode; }
  void SetCustomerFileName(std::string name) override { config_.customerFileName = std::move(name); }

 private:
  log::LogConfig& config_;
};

}  // namespace

Station::Station(StationPorts ports)
    : ports_(ports),
      log_(ports.clock),
      prompter_(ports.prompter,
                [this](const std::string& text) {
                  // The prompter's text is echoed into the log only in command-line mode; a
                  // windowed run shows it in boxes alone.
                  if (state_.CommandLineMode) AppendInfo(text);
                }),
      firmware_(std::make_unique<link::FirmwareImage>()),
      reporter_(log_, [this](int gauge) { Notify(&StationObserver::GaugeChanged, gauge); }),
      sources_{chip_, config_, settings_, images_, sums_, ports.random, 0, 0, 0, {}, 0},
      engine_(sources_, images_, reporter_),
      workspace_(state_, settings_, chip_, images_, sums_, log_, *this, prompter_),
      recorder_(engine_, {settings_, sums_, [this] { return workspace_.MainSumIsCrc(); }}) {
  // A null line pointer means the whole log was cleared, not that one line was added.
  log_.SetObserver([this](const std::string* line) {
    if (line) {
      Notify(&StationObserver::LogLineAdded, *line);
    } else {
      Notify(&StationObserver::LogCleared);
    }
  });
  // Channel i takes serialPorts[i]; a slot the platform left null is passed on as it is.
  for (int i = 0; i < link::kChannelCount; ++i) engine_.AttachPort(i, ports_.serialPorts[i]);
  engine_.UseFirmware(*firmware_);
  // The station (the panel, the search's counts) and the download-only run's account hear of the units
  // before the record does.
  engine_.Unsubscribe(recorder_);
  engine_.Subscribe(*this);
  engine_.Subscribe(latestDownloads_);
  engine_.Subscribe(recorder_);
  // Besides hearing the engine directly, the latest-downloads account also hears the recorder's
  // record lines, so it sees each download's record entry.
  recorder_.AddListener(latestDownloads_);
}

Station::~Station() = default;

void Station::AddObserver(StationObserver& observer) {
  // Adding an observer twice keeps one entry, so it is not told each event twice.
  if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end()) observers_.push_back(&observer);
}

void Station::RemoveObserver(StationObserver& observer) {
  std::erase(observers_, &observer);
}

template <typename... Params, typename... Args>
void Station::Notify(void (StationObserver::*event)(Params...), const Args&... args) {
  // A copy: an observer may come or go while it is told.
  const std::vector<StationObserver*> observers = observers_;
  for (StationObserver* observer : observers) {
    // An observer removed by an earlier one during this event is skipped. One added during it is
    // first told the next event.
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) (observer->*event)(args...);
  }
}

void Station::ShowHexView(HexViewId id, const image::HexViewWindow& window) {
  Notify(&StationObserver::HexViewShown, id, window);
}

void Station::RedrawHexViewRows(HexViewId id, std::size_t first, std::size_t last) {
  Notify(&StationObserver::HexViewRowsChanged, id, first, last);
}

void Station::ShowStatusText(StatusField field, const std::string& text) {
  Notify(&StationObserver::StatusTextChanged, field, text);
}

void Station::ShowObjectFile(const std::string& path) {
  Notify(&StationObserver::ObjectFileLoaded, path);
}

void Station::TickAreas(const AreaTicks& ticks) {
  Notify(&StationObserver::AreasTicked, ticks);
}

void Station::ShowVerifySum(bool crc) {
  Notify(&StationObserver::VerifySumChosen, crc);
}

void Station::ArmSearchTimer(bool enabled) {
  // TimersChanged fires only on a real change, so repeated arming sends no event.
  if (searchTimerEnabled_ == enabled) return;
  searchTimerEnabled_ = enabled;
  Notify(&StationObserver::TimersChanged);
}

void Station::Exit() {
  engine_.CloseAllPorts();
  // The flag is set before the event, so an observer reading CloseRequested() during
  // CloseRequested sees true.
  closeRequested_ = true;
  Notify(&StationObserver::CloseRequested);
}

std::filesystem::path Station::LogConfigFile() const {
  return fileio::PathFromUtf8(state_.AppDir) / log::kLogConfigFileName;
}

void Station::LoadLogConfig() {
  LogConfigReader reader(logConfig_);
  log::LoadLogConfig(LogConfigFile(), reader);
}

void Station::ConfigureLog(const log::LogConfig& config) {
  logConfig_ = config;
  log::SaveLogConfig(LogConfigFile(), logConfig_);
}

void Station::WriteLog() {
  const log::LogWriteOutcome outcome = log::WriteLogFile(logConfig_, log_.ForLog(), state_.DataDir, ports_.clock);
  // When the write asks for it, the configuration is saved again to the file LoadLogConfig reads,
  // even if the write also reports a message.
  if (outcome.resaveConfig) log::SaveLogConfig(LogConfigFile(), logConfig_);
  if (outcome.message.empty()) return;
  // An unattended run must end: no box waits for an operator who is not there.
  if (state_.CommandLineMode) return AppendInfo(outcome.message);
  prompter_.ShowMessage(outcome.message, platform::MessageKind::Error);
}

void Station::Shutdown() {
  // A second call, for example from Exit and then the front-end's close, returns at once.
  if (closed_) return;
  closed_ = true;
  // Pending passes are confirmed before the ports close and before running operations are marked
  // interrupted, so each keeps its passed outcome.
  engine_.ConfirmPendingPasses();
  engine_.CloseAllPorts();
  // Whatever still runs ends here, so that its line, gauge and record line come before the log.
  recorder_.InterruptRunningOperations();
  if (shown_) WriteLog();  // a window never shown has no account to keep
}

}  // namespace tamselgp::app
