#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/dialogs/bin_offset_dialog.h"
#include "app/dialogs/chip_config_dialog.h"
#include "app/dialogs/chip_select_dialog.h"
#include "app/dialogs/log_config_dialog.h"
#include "app/download_only_run.h"
#include "app/echoing_prompter.h"
#include "app/image_operations.h"
#include "app/image_workspace.h"
#include "app/latest_downloads.h"
#include "app/production_recorder.h"
#include "app/shared_state.h"
#include "app/window_model.h"
#include "app/window_reporter.h"
#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "chip/chip_table.h"
#include "image/image_areas.h"
#include "image/image_sums.h"
#include "image/memory_images.h"
#include "image/project_file.h"
#include "link/firmware_file.h"
#include "link/programmer_channel.h"
#include "link/request_sources.h"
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

/// The station core's composition root and the main window's controller. It holds the shared state, the
/// settings, the chip, the images and the window model, and the parts that do the work: the operations
/// engine (the sole owner of the ten channels), the image workspace, the production recorder and the dialog
/// models. It keeps the guards of the commands, CollectSettings, the per-channel command loops (started
/// through the engine), the timer ticks and the window's handlers, which forward to the parts. All of it
/// runs on one thread, driven by the window view, a headless front-end or a test.
class Station : private operations::EngineObserver {
  // First of all members: the dialogs below speak through it.
  EchoingPrompter prompter_;

 public:
  explicit Station(StationPorts ports);

  SharedState State;
  model::ProgramSettings Settings;
  chip::ChipDescriptor Chip;
  chip::ChipConfigBlock Config;
  image::MemoryImages Images;
  WindowModel Window;
  ChipSelectDialog ChipSelect;
  ChipConfigDialog ChipConfig;
  LogConfigDialog LogConfig;  // TLogCfgForm: its controls hold the log configuration
  image::ImageSums Sums;
  BinOffsetDialog OffsetDialog;  // TFormOfsAddr

  /// The channel as the engine keeps it (read only: the engine owns the channels).
  const operations::ChannelRecord& Channel(int index) const { return engine_.Channel(index); }
  /// The programmer firmware read at start-up; its Ready flag is FirmwareReady.
  link::FirmwareImage& Firmware() { return *firmware_; }
  /// The per-channel protocol engine: it owns the ten channels, their ports, receive path and discovery.
  operations::OperationsEngine& Engine() { return engine_; }
  /// The production record of the unit operations.
  ProductionRecorder& Recorder() { return recorder_; }

  /// The start-up sequence, run when the window is first shown; later calls do nothing.
  void FormShow(const StartupContext& context);
  /// The start-up of a production run without a window (headless_start.cpp): AppDir, the random seed, the
  /// reset of settings, chip, images and channels, the port list and the greeting, in command-line mode
  /// (every box also goes to the pane). It leaves out what only the window's start-up needs: no result
  /// file is deleted, no firmware file looked for, no log configuration read, no search armed; the caller
  /// runs ScanProgrammers. Later calls, and calls after FormShow, do nothing.
  void StartHeadless(const HeadlessStart& start);
  /// The shutdown, run when the window closes whatever the cause; later calls do nothing. The ports are
  /// closed, then an operation still running ends as interrupted: "编程器 n : Operation <cause>!", a red
  /// gauge and an "interrupted" record line (the recorder's close cause), before the log is written.
  void FormClose();

  void SpdBtnExitClick();
  void About1Click();
  void ConfigLogFile1Click();
  void ClearInformation1Click();
  void CheckBoxSNClick();
  void CheckBoxCtrlClick();

  void DevButtonClick();
  /// What the chip list button does after the chip dialog's OK: the chip the dialog model selected
  /// becomes the station's.
  void UseSelectedChip();
  /// Selects the first chip table entry of that part number as the chip dialog's OK would, then makes it
  /// the station's chip as the chip list button does; false, and nothing changed, when the table has no
  /// such part. Front-ends without a window call this in place of the dialog.
  bool SelectChip(const std::string& part);
  /// The same for one chip table entry by its position; false when the table has no such entry.
  bool SelectChipEntry(chip::ChipEntryPosition entry);
  /// Puts a chip name into the chip name field; the chip-change handler runs when the text changes.
  void ShowChipName(const std::string& name);
  void MCUNameEditChange();
  void RadioGroupPIFClick();
  void ButtonCfgClick();

  /// The images' loads, saves, checksums and views.
  ImageWorkspace& Workspace() { return workspace_; }

  // Loading and saving the images. Each command asks the operator for a file (and, for a binary main
  // file, the offset dialog), then runs the workspace's operation with the answer; front-ends without
  // dialogs call the workspace directly.
  void SpdBtnOpenClick();  // first load: blank images, then one main file
  void SpdBtnLodMoreClick();
  void LoadDataFlashFile1Click();
  void LoadBootFlash1Click();  // despite its name: loads the extended flash
  // Nothing happens before an object file or project is loaded.
  void SaveFile1Click();  // the main flash
  void SaveDataFlashtoFile1Click();
  void SavBootFlash1Click();  // despite its name: saves the extended flash

  /// The operator activated a button, menu item or check box. False when the control runs no
  /// handler in this build.
  bool Activate(ControlId id);

  void AppendInfo(std::string_view text) { Window.Info().AppendInfo(text); }
  /// Every line the information pane gets is also written to `out` (none when nullptr): a run without a
  /// window shows its pane on a terminal.
  void EchoPaneTo(std::ostream* out) { Window.Info().SetMirror(out); }

  // Operation commands (operation_commands.cpp): guards, settings and the choice of channels; each
  // identified idle channel among the found ones gets the operation's starter.
  void SpdBtnDownLoadClick();
  void SpdBtnAutoClick();
  /// The automatic programming of the Auto command: guards, settings and serial step, then every found idle
  /// unit starts its automatic sequence.
  void RunAutoProgram();
  void SpdBtnBlankChkClick();
  void SpdBtnEraseClick();
  void SpdBtnProgClick();
  void SpdBtnVerifyClick();
  void WriteDataMem1Click();
  void DataFlashVerif1Click();
  void ExtFlashProgram1Click();
  void ExtFlashVerify1Click();
  void WriteConfigOptionData1Click();
  void ReadConfigOptionData1Click();
  void ReadMainFlash1Click();
  void ReadE2xDataMemory1Click();
  void ReadExtFlash1Click();
  void ReadChipCheckSum1Click();
  /// Reopens every channel's port and tells its unit to start programming on its own (offline_start.cpp).
  void StartOffLineProgram1Click();
  /// Upgrades the firmware of the found units, or says that none is connected (firmware_commands.cpp).
  void DoFirmwareUpgrade1Click();
  /// A key the window previews: Space and Enter run the Auto command (the key is not consumed).
  void FormKeyPress(char key);
  /// Reads the settings controls into Settings (collect_settings.cpp); false, after the integer error
  /// box, when a serial edit holds no number (the fields read before it keep their new values).
  bool CollectSettings();
  /// Empties the channel's receive buffer and starts the download sequence on it, busy or not.
  void StartChannelDownload(int channel);
  /// Writes the serial number into the main image at the serial address and refreshes its view and sums.
  void StampSerialNumber();
  /// The byte drawn by the last Download command.
  std::uint8_t DownloadRandom() const { return downloadRandom_; }

  // Projects (project_commands.cpp).
  /// Asks for a project file and opens it.
  void LoadProjectFile1Click();
  /// The guards (chip chosen, object loaded), the save dialog, the settings, then SaveProject.
  void SavetoProject1Click();
  /// Writes the current chip, settings, checksums and images as a project (model code 15) and reports it,
  /// with a warning line first when data flash bytes are left out (ProjectDataLeftOutText); false, after
  /// the error box, when the file could not be written (it then keeps its old content).
  bool SaveProject(const std::string& path);
  /// A project stores only the first DataFlashKB bytes of the data flash. When bytes of the chip's data
  /// flash after them are not blank, the warning that they are left out of a project saved now; else empty.
  std::string ProjectDataLeftOutText() const;
  /// Opens a project and applies it to the chip, the images, the settings and the window. A project that
  /// is missing, unreadable or damaged changes nothing but the pane (and its box); false then.
  bool OpenProject(const std::string& path);
  /// Writes Settings back into the settings controls (collect_settings.cpp): CollectSettings' inverse.
  void ApplySettings();
  /// The configuration block of the last opened project.
  image::ProjectConfigBytes ProjectConfigCopy{};

  // Programmer link: port list, programmer search and discovery (discovery_handlers.cpp).
  /// Fills the port list from "ConfigKvd.ini" beside the program, or from the system's serial ports.
  void LoadPortList();
  /// Puts the given ports in the port list, in that order, and makes their number the number of
  /// programmers (at most ten); a front-end's own list instead of LoadPortList.
  void UsePortList(std::vector<std::string> names);
  const std::vector<std::string>& PortList() const { return Window.Control(ControlId::ComboBoxCOM).items; }
  /// Opens the ports of the channels in use and asks each for its identity. A port that does not open (an
  /// invalid name, one another program holds, one listed for an earlier channel) is named in the pane at
  /// once with the reason; an empty port list says so.
  void ScanProgrammers();
  void BitBtnFindDevClick();
  void Timer2Timer();
  /// The production run of a command line, once every configured unit is found (command_line_run.cpp):
  /// the project is read again and downloaded to every configured channel; nothing is downloaded when it
  /// is missing or cannot be read.
  void StartCommandLineDownload();
  /// The download of a production run: the project at `path` is opened again and downloaded, with the
  /// settings it restores, to the given channels. False, and nothing downloaded, when it is missing or
  /// cannot be read.
  bool DownloadProject(const std::string& path, std::span<const int> channels);
  /// The 30 ms supervision tick (timer1_tick.cpp): gauges and reply watchdogs of the channels, and in
  /// download-only mode the end of the run: the result file once every configured unit's latest download
  /// has passed and is in the production record, an exit code that says why once it cannot be so.
  void Timer1Timer();
  /// The program's exit code: how a download-only run ended (DownloadOnlyExit), 0 for every other run
  /// and for a download-only run that has not ended by itself (closed by the operator or a signal).
  int ExitCode() const { return static_cast<int>(downloadOnlyEnd_.value_or(DownloadOnlyExit::Success)); }

 private:
  void PrepareWindow();
  /// Deletes a "ResDW.Txt" left by an earlier run; why it is still there ("cannot delete 'PATH': reason"),
  /// empty when there is none now.
  std::string DeleteStaleResultFile();
  /// The pane's word on a result file of an earlier run that is still there (`staleResult`, why); in a
  /// download-only run, the end of the run when that file stays or the data folder takes no new file.
  /// False when the run has ended.
  bool ResultFileReady(const std::string& staleResult);
  void InitLinkState();
  void LayoutGauges();
  void Greet();
  /// False when the firmware file is not in the working folder.
  bool CheckFirmwareFile(const std::filesystem::path& workingDir);
  /// Timer2's watch over the upgrades: once every channel in use has finished one, the units are searched
  /// again after 500 ms.
  void RescanAfterUpgrades();
  /// False when a command-line project is missing or cannot be read.
  bool HandleCommandLine(const std::vector<std::string>& arguments);
  std::filesystem::path LogConfigFile() const;
  /// The shutdown's log file; a failure is shown in a box, or in the pane in command-line mode.
  void WriteLog();
  /// The download-only run's watch over its units, on every supervision tick until the run has ended.
  void SuperviseDownloadOnlyRun();
  /// Writes "Download Success" into the result file and ends the run; a file that cannot be written
  /// ends it with FileError.
  void WriteResultFile();
  /// Ends a download-only run that cannot succeed: the reason and the code in the pane, the ports closed
  /// and the window closed, so that the program exits with the code. Only the first end counts.
  void EndDownloadOnlyRun(DownloadOnlyExit code, const std::string& reason);
  void ApplyChip();
  // What the engine tells the station of the search and of reads (EngineObserver).
  /// A read from a chip has filled the area's image: the workspace redraws it.
  void AreaRead(link::TransferArea area) override { workspace_.OnAreaRead(area); }
  void UnitFound(int channel) override;
  void UnitNotFound(int channel) override;
  void UpgradeStarted(int channel) override;

  std::optional<std::string> ChooseObjectFile();
  /// The offset dialog's value for a binary file; nothing, and no dialog, for a record file.
  std::optional<std::uint32_t> AskBinOffset(const std::string& path);
  void ChooseFileAndSave(Area area);

  using ChannelStarter = operations::OperationsEngine::ChannelStarter;
  /// How a broadcast chip command runs: its guards, when it reads the settings, the serial step and
  /// whether it empties the receive buffers of the channels it starts.
  struct ChipCommandRule {
    bool needObject{true};
    bool settingsFirst{false};
    bool serialStep{false};
    bool clearReceive{true};
  };
  /// The object-file guard (when asked) and the chip guard, with their boxes; true when both pass. A command
  /// that needs the object also waits for a running read to end (`ImagesFree`).
  bool PassGuards(bool needObject);
  /// False, with a box that says why, while a read from a chip writes into the images: a load, a project,
  /// another chip or a command that sends the images would mix the file's bytes with the chip's.
  bool ImagesFree();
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

  /// A read's message in the pane, with its reason for a failure, and in a box unless in command-line mode.
  void ReportProjectRead(const image::ProjectRead& read);
  /// A file error box; in command-line mode the text goes to the pane as well.
  void ProjectFileError(const std::string& text);
  /// Takes over a sound project's header, configuration block and image bytes at once.
  void TakeProject(const image::ProjectContent& content);
  /// The open flow after a sound read: size step, chip change, the stored configuration, the views, the controls.
  void ApplyOpenedProject();
  void ApplyProjectConfig();

  StationPorts ports_;
  std::unique_ptr<link::FirmwareImage> firmware_;
  WindowReporter reporter_;
  link::RequestSources sources_;  // what the engine builds requests from: the station's own state
  operations::OperationsEngine engine_;
  bool shown_{false};
  bool closed_{false};
  int saveFilterIndex_{1};
  std::optional<DownloadOnlyExit> downloadOnlyEnd_;  // how the download-only run ended, once it has
  int patienceTicks_{0};             // supervision ticks the download-only run has waited with no unit at work
  std::uint8_t downloadRandom_{0};   // the tag byte the last Download command drew
  LatestDownloads latestDownloads_;  // what the result file of a download-only run vouches for
  ImageWorkspace workspace_;
  ProductionRecorder recorder_;
};

}  // namespace tamselgp::app
