#pragma once

// The per-channel protocol engine as front-ends and tests see it: the sole owner of the ten channels, whose
// records it shows read-only, and the entry points that drive them (the ports and their events, the search,
// the resets, the start of operations, the supervision tick, the observers). How the engine works a channel
// (a step's start, the gauge, the lines, the outcome) is its own, in engine_core.h, which only src/operations
// includes: nothing outside writes a channel or plays a handler's part.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "chip/chip_descriptor.h"
#include "image/image_sums.h"
#include "image/memory_images.h"
#include "link/firmware_file.h"
#include "link/programmer_channel.h"
#include "link/request_sources.h"
#include "model/program_settings.h"
#include "operations/channel_record.h"
#include "operations/channel_reporter.h"
#include "operations/engine_observer.h"
#include "operations/operation_outcome.h"
#include "platform/serial_port.h"

namespace tamselgp::operations {

/// The engine's inside (engine_core.h, internal to src/operations).
class EngineCore;

/// Begins one step of an operation on one channel: the command's starter (operation_starters.h), which the
/// engine runs from `OperationsEngine::Start`.
using ChannelStarter = void (*)(EngineCore& engine, int channel);

/// The quiet moment a passed operation waits for before its pass is told, in supervision ticks (300 ms):
/// a unit that answered a request twice sends its reply to the last request within it. After a block
/// transfer the wait is twice the longest gap between the transfer's replies, within these bounds.
inline constexpr std::uint16_t kConfirmTicks = 10;
inline constexpr std::uint16_t kConfirmTicksMax = 100;

/// How `Start` treats each channel it is given besides running the starter on it.
struct StartRule {
  /// What happens to a channel that is busy: it is skipped; it is skipped and its automatic sequence stops
  /// after its current step; or the starter runs anyway (a download or an upgrade restarts the channel).
  enum class Busy : std::uint8_t { Skip, StopSequence, Restart };
  /// What the starter's operation does with the channel's automatic sequence flag.
  enum class Sequence : std::uint8_t { Keep, Stop, Run };
  Busy busy{Busy::Skip};
  Sequence sequence{Sequence::Stop};
  /// The receive buffer is emptied before the first request, so that no stale byte starts its reply.
  bool clearReceive{true};
};

class OperationsEngine {
 public:
  /// `sources` is what the requests are built from; its owner keeps it current between commands. `images`
  /// are the images the sources read, which reads from a chip write into. The engine owns the channels.
  OperationsEngine(link::RequestSources& sources, image::MemoryImages& images, ChannelReporter& reporter);
  ~OperationsEngine();
  OperationsEngine(const OperationsEngine&) = delete;
  OperationsEngine& operator=(const OperationsEngine&) = delete;

  /// The channel's record, read-only: only the engine writes it.
  const ChannelRecord& Channel(int index) const;
  const chip::ChipDescriptor& Chip() const;
  const model::ProgramSettings& Settings() const;
  /// The sums of the images the requests carry: what a chip holding those images answers.
  const image::ImageSums& Sums() const;
  /// The firmware the upgrades send; none until its owner hands it over.
  void UseFirmware(const link::FirmwareImage& firmware);
  const link::FirmwareImage* Firmware() const;

  /// Observers hear of operations, reads and found units, in the order they subscribed.
  void Subscribe(EngineObserver& observer);
  void Unsubscribe(EngineObserver& observer);

  // The channels' ports.
  /// Gives the channel its serial port, whose events then reach the engine's receive path; nullptr for none.
  void AttachPort(int channel, platform::SerialPort* port);
  /// Opens the channel's port under `portName`; false, after the channel's line with the reason (kept as
  /// PortRefusal), when the port is listed for an earlier channel or does not open.
  bool OpenPort(int channel, const std::string& portName);
  void ClosePort(int channel);
  void CloseAllPorts();
  /// The port names the connection settings file gives the channels (a search names them again).
  void NamePorts(const link::PortNames& names);
  /// Tells the channel's unit to restart and program on its own (the off-line start).
  void SendRestart(int channel);

  // The receive path: the events of the channel's port, which an attached port delivers itself. Frames of
  // identified units go to the reply dispatch, the others to discovery.
  void OnReceive(int channel, std::span<const std::uint8_t> bytes);
  void OnReceiveError(int channel);
  /// The channel's port went away: a running operation fails ("Operation failed: the unit's port went away
  /// (hang-up)!" and a red gauge), the port is closed and the unit forgotten.
  void OnHangUp(int channel);

  // The search.
  /// The channel is searched afresh on `portName`: its receive state, identity and gauge are cleared and
  /// its port reopened (a refusal is said in its line); the caller asks for the identity once the ports
  /// are open.
  void PrepareSearch(int channel, const std::string& portName);
  /// Forgets why ports did not open, before a search or the off-line start opens them again.
  void ClearPortRefusals();
  void SendIdentifyRequest(int channel);

  /// The channel's operation ends without a reply (`reason`), its port is closed and its link state
  /// cleared: a rescan, the off-line start. The gauge is emptied.
  void ResetChannel(int channel, std::string_view reason);
  /// A rescan resets the channel ("the channels were reset by a rescan") and shows its gauge empty and blue,
  /// as the search starts it afresh.
  void ResetForRescan(int channel);
  /// The start-up reset of every channel: flags and counts cleared, `Upgrading` set.
  void ResetAllChannels();

  /// Starts an operation on each of the channels by `starter`, after the rule's treatment of busy channels,
  /// of the automatic sequence flag and of the receive buffer.
  using ChannelStarter = operations::ChannelStarter;
  void Start(std::span<const int> channels, ChannelStarter starter, StartRule rule);

  /// Discovery upgrades a unit that waits for firmware once by itself. A unit that still waits after that
  /// upgrade (its upgrade failed, or did not take) is reported and left alone until the operator asks for an
  /// upgrade: a unit that cannot take the firmware is never upgraded again and again.
  bool AutoUpgradeSpent(int channel) const;
  /// The operator's upgrade: the channels given are upgraded (busy or not), and each may again be upgraded
  /// once by discovery afterwards.
  void StartUpgrades(std::span<const int> channels);

  /// Channels whose download completed since the last reset; 8 bits, as the production run compares it.
  std::uint8_t DownloadOkCount() const;
  void ResetDownloadOkCount();

  /// One 30 ms supervision tick over all ten channels: the gauge of a busy channel with timed progress
  /// moves on by one, and the reply watchdog of each busy channel counts down by one. A channel whose
  /// watchdog reaches 0 while it awaits a reply gets "命令执行操作超时！" and ends as failed (a step loads
  /// its budget, 15 s and more, step_budget.h); a channel kept busy by a passed automatic sequence awaits
  /// no reply and is only released, its outcome unchanged. A pass whose quiet moment has passed is told.
  void SupervisionTick();
  /// The program ends: every pass still waiting for its quiet moment is told now, nothing having come to
  /// refute it (a download's restart request is not sent).
  void ConfirmPendingPasses();
  /// The program closes while the channel's operation runs: "Operation <cause>!" and a red gauge, as a
  /// failure shows. The course of the operation is left as it is. Returns the outcome as the production
  /// record gives it: failed with `cause`, on the channel's port and unit.
  OperationOutcome InterruptOperation(int channel, std::string_view cause);
  /// A line of the information pane that belongs to no channel (the production record's trouble).
  void PaneLine(std::string_view line);

  /// A read is writing into an image: until it ends, nothing else may change the images or send them, or
  /// the image, its sums and its file line would no longer describe the same bytes.
  bool ReadRunning() const;
  /// Some channel is sending the images to its unit (a download, program or automatic sequence runs): a
  /// read may not write into them until it has ended.
  bool SendingImages() const;

 private:
  std::unique_ptr<EngineCore> core_;
};

}  // namespace tamselgp::operations
