#pragma once

// The engine's inside, internal to src/operations: the ten channels and everything the starters and reply
// handlers do to them (the handlers' toolkit: a step's start, the gauge, the channel lines, the writable
// channel, the outcome). It takes every frame of an identified unit, sends progress notices to the reporting
// and every reply to the handler that the channel's pending code selects, and reports the course of each
// channel's operation. Handlers are small functions grouped by operation family; the table that maps pending
// codes to them is the engine's own.
//
// Outside src/operations the engine is `OperationsEngine` (operations_engine.h), which reads the channels
// and offers the entry points only; scripts/check-layers refuses an include of this header elsewhere.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chip/chip_descriptor.h"
#include "link/firmware_file.h"
#include "link/programmer_channel.h"
#include "link/reply_forms.h"
#include "link/request_sources.h"
#include "operations/channel_record.h"
#include "operations/channel_reporter.h"
#include "operations/engine_observer.h"
#include "operations/operations_engine.h"
#include "platform/serial_port.h"

namespace tamselgp::operations {

/// A reply handler: the checked reply's status byte and the channel; reply data is in its WorkBuffer.
using ReplyHandler = void (*)(EngineCore& engine, std::uint8_t status, int channel);

/// The handler of a pending code; codes without one of their own, idle included, get `OnIdleReply`.
ReplyHandler ReplyHandlerFor(link::PendingCode pending);

class EngineCore {
 public:
  /// `sources` is what the requests are built from; its owner keeps it current between commands. `images`
  /// are the images the sources read, which reads from a chip write into. The engine owns the channels.
  EngineCore(link::RequestSources& sources, image::MemoryImages& images, ChannelReporter& reporter);
  ~EngineCore();
  EngineCore(const EngineCore&) = delete;
  EngineCore& operator=(const EngineCore&) = delete;

  /// The channel's record, which only the engine and its starters and handlers write.
  ChannelRecord& Channel(int index) { return channels_->at(index); }
  const ChannelRecord& Channel(int index) const { return channels_->at(index); }
  const chip::ChipDescriptor& Chip() const { return sources_.Chip; }
  link::RequestSources& Sources() { return sources_; }
  const model::ProgramSettings& Settings() const { return sources_.Settings; }
  /// The sums of the images the requests carry: what a chip holding those images answers.
  const image::ImageSums& Sums() const { return sources_.Sums; }
  ChannelReporter& Reporter() { return reporter_; }
  image::MemoryImages& Images() { return images_; }
  /// The firmware the upgrades send; none until its owner hands it over.
  void UseFirmware(const link::FirmwareImage& firmware) { firmware_ = &firmware; }
  const link::FirmwareImage* Firmware() const { return firmware_; }

  /// Observers hear of operations, reads and found units, in the order they subscribed.
  void Subscribe(EngineObserver& observer);
  void Unsubscribe(EngineObserver& observer);

  // The channels' ports (channel_ports.cpp).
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

  // The receive path (receive_path.cpp): the events of the channel's port. Frames of identified units go to
  // the reply dispatch, the others to discovery.
  void OnReceive(int channel, std::span<const std::uint8_t> bytes);
  void OnReceiveError(int channel);
  void OnHangUp(int channel);

  // Discovery (discovery.cpp).
  /// The channel is searched afresh on `portName`: its receive state, identity and gauge are cleared and
  /// its port reopened (a refusal is said in its line); the caller asks for the identity once the ports
  /// are open.
  void PrepareSearch(int channel, const std::string& portName);
  /// Forgets why ports did not open, before a search or the off-line start opens them again.
  void ClearPortRefusals();
  void SendIdentifyRequest(int channel);
  /// A frame of a unit not yet identified: a progress notice, the identity of a unit of ours (found), of a
  /// unit in boot mode (upgraded once by itself) or of something else (not found).
  void DiscoverReply(int channel, std::size_t frameLength);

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
  void Start(std::span<const int> channels, ChannelStarter starter, StartRule rule);

  /// Discovery upgrades a unit that waits for firmware once by itself. A unit that still waits after that
  /// upgrade (its upgrade failed, or did not take) is reported and left alone until the operator asks for an
  /// upgrade: a unit that cannot take the firmware is never upgraded again and again.
  bool AutoUpgradeSpent(int channel) const { return Channel(channel).AutoUpgradeSpent; }
  /// The operator's upgrade: the channels given are upgraded (busy or not), and each may again be upgraded
  /// once by discovery afterwards.
  void StartUpgrades(std::span<const int> channels);

  /// Channels whose download completed since the last reset; 8 bits, as the production run compares it.
  std::uint8_t DownloadOkCount() const { return downloadOkCount_; }
  void ResetDownloadOkCount() { downloadOkCount_ = 0; }
  void CountDownloadOk() { downloadOkCount_ = static_cast<std::uint8_t>(downloadOkCount_ + 1); }

  /// The decoded length of the reply being handled: reply data is read only as far as the reply reaches.
  std::size_t ReplyLength(int channel) const { return Channel(channel).ReplyLength; }

  /// Decodes the frame in the channel's FrameBuffer and hands it on (an identified channel's frames).
  /// Every reply is judged against the forms of the step the channel awaits (link/reply_forms.h) before
  /// its handler reads it: any other frame fails the step saying what came instead, and the unit's
  /// identity (it restarted) also sends the channel back to discovery. Every request has one reply, and
  /// every operation one outcome: a second reply within the receive event of the previous one cannot
  /// answer the request sent meanwhile, and a reply while a pass awaits its quiet moment shows a request
  /// answered twice; either fails the operation rather than let it run one request ahead of its unit. A
  /// reply to a channel whose outcome is known (a confirmed automatic sequence) only releases it.
  void DispatchReply(int channel, std::size_t frameLength);

  // Reporting: per-programmer lines, gauge states, status texts and the units' progress notices.
  void ChannelLine(std::string_view text, int channel);
  /// Prepares the channel for a step. On an idle channel (or when a download restarts a busy one) it is
  /// the first step of a new operation, whose kind the pending code and AutoSequence give: the observers
  /// hear OperationBegan.
  void BeginOperation(int value, bool blockProgress, int channel);
  /// Ends the channel's operation, passed or failed; the observers hear its outcome once. A failure is told
  /// at once; a pass once the unit has kept quiet for a moment (ConfirmTicks), since a reply more than the
  /// requests sent would show that the unit answered one twice and the operation ran one request ahead.
  void EndOperation(int channel, bool failed);
  void EndOperation(int channel, OperationResult result);
  /// A failure line of the channel that names what failed (a checksum mismatch): the line is written and
  /// becomes part of the operation's failure text. Without such lines the failure text is the channel's
  /// last line, which is then the status text or the time-out line.
  void FailureLine(std::string_view text, int channel);
  /// The channel's operation ends without a reply, because its port went away or the channels were reset
  /// (a hang-up, a rescan, the off-line start): the observers hear it failed with `reason`. A rescan and the
  /// off-line start are the operator's own doing and show nothing more; a lost line (`Shown`) also writes a
  /// failure line and turns the gauge red, so an unplugged cable never leaves a half-blue gauge without a
  /// word.
  enum class Abandon : std::uint8_t { Quiet, Shown };
  void AbandonOperation(int channel, std::string_view reason, Abandon shown = Abandon::Quiet);
  /// The program closes while the channel's operation runs: "Operation <cause>!" and a red gauge, as a
  /// failure shows. The course of the operation is left as it is. Returns the outcome as the production
  /// record gives it: failed with `cause`, on the channel's port and unit.
  OperationOutcome InterruptOperation(int channel, std::string_view cause);
  /// A line of the information pane that belongs to no channel.
  void PaneLine(std::string_view line) { reporter_.AppendInfo(line); }
  void ReportStatus(std::uint8_t code, int channel);
  void HandleProgressNotice(std::span<const std::uint8_t> notice, int channel);

  // The channel's gauge: the reporter is told each value as set, and the engine keeps what a gauge shows of
  // it (a position within 0..maximum), from which the gauge moves on.
  void SetGaugeMaximum(int channel, int maximum);
  void SetGaugeProgress(int channel, int position);
  void SetGaugeColour(int channel, GaugeColour colour);
  /// Moves the gauge on by one, never past its maximum.
  void StepGauge(int channel);
  /// Moves the gauge to its maximum (the reply of a single-request step has come).
  void FillGauge(int channel);
  /// Fills the channel's gauge in the colour of an ended operation.
  void ShowEnded(int channel, bool failed);

  /// The common part of every starter: the pending code, BeginOperation, the step's line.
  void BeginStep(int channel, link::PendingCode pending, int value, bool blockProgress, std::string_view line);
  /// A request that could not be built (a block outside its image) ends the operation as failed.
  void RequireSent(int channel, std::size_t frameLength);

  /// One 30 ms supervision tick over all ten channels: the gauge of a busy channel with timed progress
  /// moves on by one, and the reply watchdog of each busy channel counts down by one. A channel whose
  /// watchdog reaches 0 while it awaits a reply gets "命令执行操作超时！" and ends as failed (a step loads
  /// its budget, 15 s and more, step_budget.h); a channel kept busy by a passed automatic sequence awaits
  /// no reply and is only released, its outcome unchanged.
  void SupervisionTick();
  /// A complete frame of the channel's unit has come (for the dispatcher or for discovery): the unit is at
  /// work, so the watchdog is loaded again with the budget of the channel's step. Bytes that never make a
  /// frame (line noise, a unit that trickles) are no sign of work and load nothing.
  void ReloadWatchdog(int channel);
  /// Loads the channel's watchdog with `load`, which later frames of its unit load again.
  void LoadWatchdog(int channel, std::uint16_t load);
  /// The automatic sequence of the channel has passed: the channel stays busy but awaits no reply.
  void SettleSequence(int channel);
  /// The program ends: every pass still waiting for its quiet moment is told now, nothing having come to
  /// refute it (a download's restart request is not sent).
  void ConfirmPendingPasses();
  /// A passed download, once confirmed, is counted and its unit told to restart and program on its own.
  void RestartWhenConfirmed(int channel) { Channel(channel).RestartWhenConfirmed = true; }

  /// A read of the area begins on the channel: the area's image is kept as it is, so that a read that does
  /// not pass (refused, cut off, timed out) leaves the image as it was. Half a chip is no object to program,
  /// and the image's sums would no longer be those of its bytes.
  void KeepImageForRead(int channel, link::TransferArea area);
  /// A read has filled the area's image: the observers redraw what shows it.
  void TellAreaRead(link::TransferArea area);
  /// A read is writing into an image: until it ends, nothing else may change the images or send them, or
  /// the image, its sums and its file line would no longer describe the same bytes.
  bool ReadRunning() const { return keptImage_.channel >= 0; }
  /// Some channel is sending the images to its unit (a download, program or automatic sequence runs): a
  /// read may not write into them until it has ended.
  bool SendingImages() const;

 private:
  class PortListener;

  std::unique_ptr<std::array<ChannelRecord, link::kChannelCount>> channels_;
  std::array<std::unique_ptr<PortListener>, link::kChannelCount> portListeners_;
  link::RequestSources& sources_;
  image::MemoryImages& images_;
  ChannelReporter& reporter_;
  std::vector<EngineObserver*> observers_;
  const link::FirmwareImage* firmware_{nullptr};
  std::uint8_t downloadOkCount_{0};
  // The image a running read writes into, as it was before the read; one read at a time (channel 0's).
  struct KeptImage {
    int channel{-1};
    link::TransferArea area{link::TransferArea::Main};
    std::vector<std::uint8_t> bytes;
  };
  KeptImage keptImage_;

  /// Starts the firmware upgrade on the channel; the observers hear of it when it starts.
  void StartUpgrade(int channel);
  /// The outcome of a read: a read that did not pass puts the kept image back; either way it is let go.
  void SettleRead(int channel, OperationResult result);

  void CountDownWatchdog(int channel);
  /// A reply that does not answer the step: the failure line that says what came, and the end.
  void RefuseReply(int channel, const link::StepForms& step, const link::ReplyJudgement& judgement);
  /// The running operation has a reply: the gap since the last one is noted.
  void NoteReply(int channel);
  /// The pass of the channel's operation waits for a quiet moment before it is told.
  void AwaitConfirmation(int channel);
  /// The quiet moment has passed (or a new operation, a reset or a hang-up cuts it short): the pass is
  /// told, and a confirmed download restarts its unit when `restart` allows.
  void ConfirmPass(int channel, bool restart);
  /// The unit sent something while its pass awaited confirmation: the operation fails with `line`.
  void RefuteConfirmation(int channel, std::string_view line);
  /// A unit's completion notice counted against the station's verdict: the line, the counts, the gauge.
  void CountCompletedChip(int channel, std::uint8_t unitResult, bool count);
  /// Loads the channel's watchdog with the budget of the step its pending code names.
  void LoadStepBudget(int channel);
  /// Tells the observers the outcome of the channel's running operation, unless they were told already.
  void TellOutcome(int channel, OperationResult result, std::string failure);
  std::string FailureText(int channel) const;
  /// Tells every observer, in the order they subscribed; an observer may unsubscribe meanwhile.
  template <typename Event>
  void Tell(Event event) {
    const std::vector<EngineObserver*> observers = observers_;
    for (EngineObserver* observer : observers) event(*observer);
  }
};

/// A reply with no operation pending: the channel's operation ends as passed, without a line.
void OnIdleReply(EngineCore& engine, std::uint8_t status, int channel);

}  // namespace tamselgp::operations
