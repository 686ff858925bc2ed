#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/download_only_run.h"
#include "app/echoing_prompter.h"
#include "app/image_operations.h"
#include "app/image_workspace.h"
#include "app/latest_downloads.h"
#include "app/operator_log.h"
#include "app/production_recorder.h"
#include "app/settings_source.h"
#include "app/shared_state.h"
#include "app/station_observer.h"
#include "app/station_reporter.h"
#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "chip/chip_table.h"
#include "image/image_sums.h"
#include "image/memory_images.h"
#include "image/project_file.h"
#include "link/firmware_file.h"
#include "link/programmer_channel.h"
#include "link/request_sources.h"
#include "log/log_config.h"
#include "model/program_settings.h"
#include "operations/operations_engine.h"
#include "platform/clock.h"
#include "platform/port_catalog.h"
#include "platform/prompter.h"
#include "platform/random.h"
#include "platform/serial_port.h"
#include "platform/sleeper.h"

namespace tamselgp::app {

/// What the platform gives the station: one object per port, alive as long as the station.
struct StationPorts {
  platform::Clock& clock;
  platform::Prompter& prompter;
  platform::Random& random;
  platform::Sleeper& sleeper;
  platform::PortCatalog& catalog;
  std::array<platform::SerialPort*, link::kChannelCount> serialPorts{};
};

/// How a program without a window starts the station for a production run (StartHeadless).
struct HeadlessStart {
  std::string appDir;  // the settings folder (StationFolders): "ConfigKvd.ini" and "GenLogX.cfg" are there
  /// The units' ports in channel order; empty: as the window finds them ("ConfigKvd.ini", else the
  /// system's serial ports).
  std::vector<std::string> ports;
  std::string dataDir{};  // "ResDW.Txt" and the log folder (StationFolders); empty: appDir
};

/// How the program was started.
struct StartupContext {
  std::string appDir;                  // the settings folder (StationFolders), with or without a trailing separator
  std::vector<std::string> arguments;  // command-line arguments after the program name
  std::filesystem::path workingDir;    // the current folder; empty = the process's current folder
  std::string dataDir{};               // "ResDW.Txt" and the log folder (StationFolders); empty: appDir
};

inline constexpr std::string_view kResultFileName = "ResDW.Txt";

/// The folder with the platform's separator at its end, as AppDir is kept.
std::string WithTrailingSeparator(std::string folder);
inline constexpr std::string_view kFirmwareFileName = "Kelvane.FWR";

/// The commands that run on the units.
enum class Operation {
  Download,     // the images and settings into every found unit
  AutoProgram,  // blank check, erase, program and verify in one sequence
  BlankCheck,
  Erase,
  Program,  // the main flash
  Verify,   // every area the settings name
  ProgramDataFlash,
  VerifyDataFlash,
  ProgramExtFlash,
  VerifyExtFlash,
  WriteOptions,  // the chip configuration
  ReadOptions,
  ReadMainFlash,  // the reads run on unit 1 alone
  ReadDataFlash,
  ReadExtFlash,
  ReadChecksums,
  OffLineStart,     // every unit restarted to program on its own
  FirmwareUpgrade,  // the units' firmware
};

/// The station core: it owns the settings, the chip, the images, the port list, the operator log, the
/// operations engine (the sole owner of the ten channels), the image workspace, the production recorder
/// and the timers' state. Front-ends (the window, the command-line tool, the benches) call its entry
/// points, read its views and hear its events as StationObservers; none writes its state. All of it runs
/// on one thread.
class Station : private operations::EngineObserver, private ImageDisplay {
 public:
  explicit Station(StationPorts ports);
  ~Station() override;
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Views.
  const SharedState& State() const { return state_; }
  const model::ProgramSettings& Settings() const { return settings_; }
  const chip::ChipDescriptor& Chip() const { return chip_; }
  const chip::ChipConfigBlock& Config() const { return config_; }
  const image::MemoryImages& Images() const { return images_; }
  const image::ImageSums& Sums() const { return sums_; }
  /// The selected chip's areas in the images, their sums and where loads go.
  const ImageWorkspace& Workspace() const { return workspace_; }
  const OperatorLog& Log() const { return log_; }
  /// The ports of the channels in use, in channel order, and the one the port list shows first.
  const std::vector<std::string>& PortList() const { return portList_; }
  const std::string& PortListText() const { return portListText_; }
  /// The channel as the engine keeps it (the engine owns the channels).
  const operations::ChannelRecord& Channel(int index) const { return engine_.Channel(index); }
  const operations::OperationsEngine& Engine() const { return engine_; }
  /// The production record of the unit operations.
  const ProductionRecorder& Recorder() const { return recorder_; }
  /// The programmer firmware read at start-up; its Ready flag says whether there is one.
  const link::FirmwareImage& Firmware() const { return *firmware_; }
  /// How the log file is written (GenLogX.cfg beside the settings).
  const log::LogConfig& LogConfig() const { return logConfig_; }
  std::filesystem::path LogConfigFile() const;
  /// The configuration block of the last opened project.
  const image::ProjectConfigBytes& ProjectConfigCopy() const { return projectConfigCopy_; }
  /// The byte drawn by the last Download command.
  std::uint8_t DownloadRandom() const { return downloadRandom_; }
  /// A project stores only the first DataFlashKB bytes of the data flash. When bytes of the chip's data
  /// flash after them are not blank, the warning that they are left out of a project saved now; else empty.
  std::string ProjectDataLeftOutText() const;
  /// The 100 ms search timer runs while a search waits to be sent or for the units to answer; the 30 ms
  /// supervision timer always runs.
  bool SearchTimerEnabled() const { return searchTimerEnabled_; }
  bool SupervisionTimerEnabled() const { return true; }
  bool CloseRequested() const { return closeRequested_; }
  /// The program's exit code: how a download-only run ended (DownloadOnlyExit), 0 for every other run
  /// and for a download-only run that has not ended by itself (closed by the operator or a signal).
  int ExitCode() const { return static_cast<int>(downloadOnlyEnd_.value_or(DownloadOnlyExit::Success)); }
  /// The boxes and file choices as the station shows them: in command-line mode also in the log, in a
  /// download-only run only there. A front-end's dialogs speak through it.
  platform::Prompter& Prompter() { return prompter_; }

  // Listeners.
  void AddObserver(StationObserver& observer);
  void RemoveObserver(StationObserver& observer);
  /// Engine observers hear of operations, reads and found units after the station and before the record.
  void Subscribe(operations::EngineObserver& observer) { engine_.Subscribe(observer); }
  void Unsubscribe(operations::EngineObserver& observer) { engine_.Unsubscribe(observer); }
  void AddRecordListener(RecordListener& listener) { recorder_.AddListener(listener); }
  void RemoveRecordListener(RecordListener& listener) { recorder_.RemoveListener(listener); }
  /// Why operations still running at shutdown end ("interrupted by SIGTERM"); "interrupted" by default.
  void SetCloseCause(std::string cause) { recorder_.SetCloseCause(std::move(cause)); }
  /// Every log line is also written to `out` (none when nullptr): a run without a window shows its log
  /// on a terminal.
  void EchoLogTo(std::ostream* out) { log_.SetMirror(out); }
  /// Where the operator's settings are read before each command; nullptr: as the station holds them.
  void UseSettingsSource(SettingsSource* source) { settingsSource_ = source; }

  // Start-up, ticks and shutdown (startup.cpp, headless_start.cpp, timer1_tick.cpp, station.cpp).
  /// The start-up sequence of the window; later calls do nothing.
  void Start(const StartupContext& context);
  /// The start-up of a production run without a window: AppDir, the random seed, the reset of settings,
  /// chip, images and channels, the port list and the greeting, in command-line mode (every box also goes
  /// to the log). It leaves out what only the window's start-up needs: no result file is deleted, no
  /// firmware file looked for, no search armed; the caller runs ScanProgrammers. Later calls, and calls
  /// after Start, do nothing.
  void StartHeadless(const HeadlessStart& start);
  /// The 30 ms supervision tick: gauges and reply watchdogs of the channels, and in download-only mode the
  /// end of the run: the result file once every configured unit's latest download has passed and is in
  /// the production record, an exit code that says why once it cannot be so.
  void SupervisionTick();
  /// The 100 ms search tick: the pending search is sent; once every unit in use is found the timer stops
  /// (and a production run of the command line downloads); after upgrades, the units are searched again.
  void SearchTick();
  /// The exit command: the ports are closed and the front-end is asked to close.
  void Exit();
  /// The shutdown, run when the front-end closes whatever the cause; later calls do nothing. The ports are
  /// closed, then an operation still running ends as interrupted: "编程器 n : Operation <cause>!", a red
  /// gauge and an "interrupted" record line (the recorder's close cause), before the log is written.
  void Shutdown();
  /// The program ends: every pass still waiting for its quiet moment is told now.
  void ConfirmPendingPasses() { engine_.ConfirmPendingPasses(); }

  // The operator log.
  void AppendInfo(std::string_view text) { log_.AppendInfo(text); }
  void ClearLog() { log_.Clear(); }
  /// Takes a new log configuration and keeps it for the next run ("GenLogX.cfg").
  void ConfigureLog(const log::LogConfig& config);

  // The chip (chip_change.cpp).
  /// Selects the first chip table entry of that part number as the chip dialog's OK would, then makes it
  /// the station's chip; false, and nothing changed, when the table has no such part.
  bool SelectChip(const std::string& part);
  /// The same for one chip table entry by its position; false when the table has no such entry.
  bool SelectChipEntry(chip::ChipEntryPosition entry);
  /// The chip the chip dialog chose: its index in the series, part number and series code.
  void UseChipSelection(std::uint8_t chipIndex, const std::string& partNumber, std::uint8_t seriesCode);
  /// The chip configuration dialog's result: the configuration block, the chip's protection byte and the
  /// settings' security and after-program bits.
  void UseChipConfig(const chip::ChipConfigBlock& config, std::uint8_t protectionByte,
                     const model::ProgramSettings& settings);

  // The images (image_commands.cpp): each load reports in the log and redraws sums and views.
  /// False, with a box that says why, while a read from a chip writes into the images: a load, a project,
  /// another chip or a command that sends the images would mix the file's bytes with the chip's.
  bool ImagesFree();
  /// A first load in three steps, for a front-end that asks for the file in between: blank images and
  /// cleared data and ext program flags; the main file; then the program choices ticked by what was loaded.
  void BeginFirstLoad() { workspace_.BeginFirstLoad(); }
  void ReadMainFile(const std::string& path, std::optional<std::uint32_t> binOffset) {
    workspace_.ReadMainFile(path, binOffset);
  }
  void EndFirstLoad() { workspace_.EndFirstLoad(); }
  /// One main object file, as the first load or as one more; `binOffset` places a binary file.
  void LoadMainFile(const std::string& path, LoadMode mode, std::optional<std::uint32_t> binOffset = std::nullopt) {
    workspace_.LoadMainFile(path, mode, binOffset);
  }
  /// The data or ext area's file sum is forgotten: a load of that area begins.
  void BeginAreaLoad(Area area);
  void LoadAreaFile(Area area, const std::string& path) { workspace_.LoadAreaFile(area, path); }
  /// Writes every byte of the area to `path`; false, after the error box, when it could not be written.
  bool SaveArea(Area area, const std::string& path, SaveFormat format) {
    return workspace_.SaveArea(area, path, format);
  }
  /// The verify sum the images' sums use from now on, as the "Use CRC Sum" box chooses it.
  void ChooseVerifySum(image::VerifySumKind kind) { workspace_.ChooseVerifySum(kind); }

  // The settings and serial numbers (operation_commands.cpp).
  /// Reads the operator's settings from the settings source; false when they cannot be read.
  bool ReadSettings();
  /// Writes the serial number into the main image at the serial address and refreshes its view and sums.
  void StampSerialNumber();

  // Projects (project_commands.cpp).
  /// Opens a project and applies it to the chip, the images and the settings. A project that is missing,
  /// unreadable or damaged changes nothing but the log (and its box); false then.
  bool OpenProject(const std::string& path);
  /// Writes the current chip, settings, checksums and images as a project (model code 15) and reports it,
  /// with a warning line first when data flash bytes are left out (ProjectDataLeftOutText); false, after
  /// the error box, when the file could not be written (it then keeps its old content).
  bool SaveProject(const std::string& path);
  /// The download of a production run: the project at `path` is opened again and downloaded, with the
  /// settings it restores, to the given channels. False, and nothing downloaded, when it is missing or
  /// cannot be read.
  bool DownloadProject(const std::string& path, std::span<const int> channels);

  // The units (discovery_handlers.cpp).
  /// Fills the port list from "ConfigKvd.ini" beside the program, or from the system's serial ports.
  void LoadPortList();
  /// Puts the given ports in the port list, in that order, and makes their number the number of
  /// programmers (at most ten); a front-end's own list instead of LoadPortList.
  void UsePortList(std::vector<std::string> names);
  /// Opens the ports of the channels in use and asks each for its identity. A port that does not open (an
  /// invalid name, one another program holds, one listed for an earlier channel) is named in the log at
  /// once with the reason; an empty port list says so.
  void ScanProgrammers();
  /// The channels in use are reset, the port list read again and the units searched.
  void Rescan();

  // Operations (operation_commands.cpp).
  /// Runs the command on the units: its guards (with their boxes), the settings, the serial step, then
  /// the found idle units each get the operation.
  void Run(Operation operation);
  /// Empties the channel's receive buffer and starts the download sequence on it, busy or not.
  void StartChannelDownload(int channel);

 private:
  // Tests set up states that would take a long way through the entry points (tests/support).
  friend class StationTestAccess;

  // Start-up (startup.cpp).
  std::string DeleteStaleResultFile();
  bool ResultFileReady(const std::string& staleResult);
  void InitLinkState();
  void Greet();
  bool CheckFirmwareFile(const std::filesystem::path& workingDir);
  void RescanAfterUpgrades();
  bool HandleCommandLine(const std::vector<std::string>& arguments);
  void LoadLogConfig();
  void WriteLog();
  void SuperviseDownloadOnlyRun();
  void WriteResultFile();
  void EndDownloadOnlyRun(DownloadOnlyExit code, const std::string& reason);
  void StartCommandLineDownload();
  void ArmSearchTimer(bool enabled);

  // The chip change (chip_change.cpp).
  /// The chip of that name becomes the station's: the chip change runs when it differs from the last.
  void ShowChipName(const std::string& name);
  void ChangeChip();

  // What the engine tells the station of the search and of reads (EngineObserver).
  void AreaRead(link::TransferArea area) override { workspace_.OnAreaRead(area); }
  void UnitFound(int channel) override;
  void UnitNotFound(int channel) override;
  void UpgradeStarted(int channel) override;

  // What the workspace shows (ImageDisplay): passed on to the observers.
  void ShowHexView(HexViewId id, const image::HexViewWindow& window) override;
  void RedrawHexViewRows(HexViewId id, std::size_t first, std::size_t last) override;
  void ShowStatusText(StatusField field, const std::string& text) override;
  void ShowObjectFile(const std::string& path) override;
  void TickAreas(const AreaTicks& ticks) override;
  void ShowVerifySum(bool crc) override;

  /// Tells every observer `event`.
  template <typename... Params, typename... Args>
  void Notify(void (StationObserver::*event)(Params...), const Args&... args);

  using ChannelStarter = operations::OperationsEngine::ChannelStarter;
  /// How a broadcast chip command runs: its guards, when it reads the settings, the serial step and
  /// whether it empties the receive buffers of the channels it starts.
  struct ChipCommandRule {
    bool needObject{true};
    bool settingsFirst{false};
    bool serialStep{false};
    bool clearReceive{true};
  };
  void Download();
  void RunAutoProgram();
  void StartOffLine();
  void UpgradeFirmware();
  /// The object-file guard (when asked) and the chip guard, with their boxes; true when both pass. A command
  /// that needs the object also waits for a running read to end (`ImagesFree`).
  bool PassGuards(bool needObject);
  /// The identified channels among the first FoundCount, in index order.
  std::vector<int> BroadcastChannels();
  void RunChipCommand(ChannelStarter start, ChipCommandRule rule);
  /// A read on channel 0 alone.
  void RunReadCommand(ChannelStarter start);
  /// With on-line serial numbers: the next serial number, shown and stamped into the image. False, after
  /// an error box naming the address, when its four bytes do not all lie inside the main image.
  bool StepSerialNumber();
  /// What a download configuration carries besides chip, settings and images: the tag byte of the last
  /// Download command, the units found, the object file name and the main file sum.
  void FillDownloadFields(link::RequestSources& sources) const;

  /// A read's message in the log, with its reason for a failure, and in a box unless in command-line mode.
  void ReportProjectRead(const image::ProjectRead& read);
  /// A file error box; in command-line mode the text goes to the log as well.
  void ProjectFileError(const std::string& text);
  /// Takes over a sound project's header, configuration block and image bytes at once.
  void TakeProject(const image::ProjectContent& content);
  /// The open flow after a sound read: size step, chip change, the stored configuration, the views, the
  /// settings restored.
  void ApplyOpenedProject();
  void ApplyProjectConfig();

  StationPorts ports_;
  OperatorLog log_;
  std::vector<StationObserver*> observers_;
  EchoingPrompter prompter_;
  SharedState state_;
  model::ProgramSettings settings_;
  chip::ChipDescriptor chip_;
  chip::ChipConfigBlock config_;
  image::MemoryImages images_;
  image::ImageSums sums_;
  log::LogConfig logConfig_;
  image::ProjectConfigBytes projectConfigCopy_{};
  std::vector<std::string> portList_;
  std::string portListText_;
  std::optional<std::string> chipShown_;  // the chip the last chip change was for
  SettingsSource* settingsSource_{nullptr};
  std::unique_ptr<link::FirmwareImage> firmware_;
  StationReporter reporter_;
  link::RequestSources sources_;  // what the engine builds requests from: the station's own state
  operations::OperationsEngine engine_;
  bool shown_{false};
  bool closed_{false};
  bool searchTimerEnabled_{false};
  bool closeRequested_{false};
  std::optional<DownloadOnlyExit> downloadOnlyEnd_;  // how the download-only run ended, once it has
  int patienceTicks_{0};             // supervision ticks the download-only run has waited with no unit at work
  std::uint8_t downloadRandom_{0};   // the tag byte the last Download command drew
  LatestDownloads latestDownloads_;  // what the result file of a download-only run vouches for
  ImageWorkspace workspace_;
  ProductionRecorder recorder_;
};

}  // namespace tamselgp::app
