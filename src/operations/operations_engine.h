#pragma once

// The per-channel protocol engine: it takes every frame of an identified unit, sends progress notices to
// the reporting and every reply to the handler that the channel's pending code selects, and reports the
// course of each channel's operation. Handlers are small functions grouped by operation family; the table
// that maps pending codes to them is the engine's own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chip/chip_descriptor.h"
#include "link/firmware_file.h"
#include "link/programmer_channel.h"
#include "link/request_sources.h"
#include "operations/channel_reporter.h"

namespace tamselgp::operations {

class OperationsEngine;

/// A reply handler: the checked reply's status byte and the channel; reply data is in its WorkBuffer.
using ReplyHandler = void (*)(OperationsEngine& engine, std::uint8_t status, int channel);

/// The handler of a pending code; codes without one of their own, idle included, get `OnIdleReply`.
ReplyHandler ReplyHandlerFor(link::PendingCode pending);

class OperationsEngine {
 public:
  /// `sources` is what the requests are built from; its owner keeps it current between commands. `images`
  /// are the images the sources read, which reads from a chip write into.
  OperationsEngine(link::ChannelArray& channels, link::RequestSources& sources, image::MemoryImages& images,
                   ChannelReporter& reporter);

  link::ProgrammerChannel& Channel(int index) { return channels_.at(index); }
  const chip::ChipDescriptor& Chip() const { return sources_.Chip; }
  link::RequestSources& Sources() { return sources_; }
  const model::ProgramSettings& Settings() const { return sources_.Settings; }
  ChannelReporter& Reporter() { return reporter_; }
  image::MemoryImages& Images() { return images_; }
  /// The firmware the upgrades send; none until its owner hands it over.
  void UseFirmware(const link::FirmwareImage& firmware) { firmware_ = &firmware; }
  const link::FirmwareImage* Firmware() const { return firmware_; }

  /// Discovery upgrades a unit that waits for firmware once by itself. A unit that still waits after that
  /// upgrade (its upgrade failed, or did not take) is reported and left alone until the operator asks for an
  /// upgrade: a unit that cannot take the firmware is never upgraded again and again.
  bool AutoUpgradeSpent(int channel) const { return autoUpgradeSpent_.at(channel); }
  void SpendAutoUpgrade(int channel) { autoUpgradeSpent_.at(channel) = true; }
  void RenewAutoUpgrade(int channel) { autoUpgradeSpent_.at(channel) = false; }

  /// Channels whose download completed since the last reset; 8 bits, as the production run compares it.
  std::uint8_t DownloadOkCount() const { return downloadOkCount_; }
  void ResetDownloadOkCount() { downloadOkCount_ = 0; }
  void CountDownloadOk() { downloadOkCount_ = static_cast<std::uint8_t>(downloadOkCount_ + 1); }

  /// The decoded length of the reply being handled: reply data is read only as far as the reply reaches.
  std::size_t ReplyLength(int channel) const { return replyLengths_.at(channel); }

  /// Decodes the frame in the channel's FrameBuffer and hands it on (an identified channel's frames).
  /// Every request has one reply, and every operation one outcome: a reply to a channel whose outcome is
  /// already known (a passed automatic sequence) only releases the channel, and a second reply within the
  /// receive event that the previous reply came in cannot answer the request sent meanwhile: the unit
  /// answered one request twice, and the operation fails rather than run one block ahead of the unit.
  void DispatchReply(int channel, std::size_t frameLength);

  // Reporting: per-programmer lines, gauge states, status texts and the units' progress notices.
  void ChannelLine(std::string_view text, int channel);
  /// Prepares the channel for a step. On an idle channel (or when a download restarts a busy one) it is
  /// the first step of a new operation, whose kind the pending code and AutoSequence give: the reporter
  /// hears OperationBegan.
  void BeginOperation(int value, bool blockProgress, int channel);
  /// Ends the channel's operation, passed or failed; the reporter hears its outcome once.
  void EndOperation(int channel, bool failed);
  void EndOperation(int channel, OperationResult result);
  /// A failure line of the channel that names what failed (a checksum mismatch): the line is written and
  /// becomes part of the operation's failure text. Without such lines the failure text is the channel's
  /// last line, which is then the status text or the time-out line.
  void FailureLine(std::string_view text, int channel);
  /// The channel's operation ends without a reply, because its port went away or the channels were reset
  /// (a hang-up, a rescan, the off-line start): the reporter hears it failed with `reason`. The caller
  /// clears the channel's flags as before. A rescan and the off-line start are the operator's own doing
  /// and show nothing more; a lost line (`Shown`) also writes a failure line and turns the gauge red, so an
  /// unplugged cable never leaves a half-blue gauge without a word.
  enum class Abandon : std::uint8_t { Quiet, Shown };
  void AbandonOperation(int channel, std::string_view reason, Abandon shown = Abandon::Quiet);
  void ReportStatus(std::uint8_t code, int channel);
  void HandleProgressNotice(std::span<const std::uint8_t> notice, int channel);
  void SetGaugeProgress(int channel, int position);
  /// Moves the gauge to its maximum (the reply of a single-request step has come).
  void FillGauge(int channel);
  /// Fills the gauge in the colour of an ended operation.
  void ShowEnded(int gauge, bool failed);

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

  /// A read of the area begins on the channel: the area's image is kept as it is, so that a read that does
  /// not pass (refused, cut off, timed out) leaves the image as it was. Half a chip is no object to program,
  /// and the image's sums would no longer be those of its bytes.
  void KeepImageForRead(int channel, link::TransferArea area);
  /// A read is writing into an image: until it ends, nothing else may change the images or send them, or
  /// the image, its sums and its file line would no longer describe the same bytes.
  bool ReadRunning() const { return keptImage_.channel >= 0; }
  /// Some channel is sending the images to its unit (a download, program or automatic sequence runs): a
  /// read may not write into them until it has ended.
  bool SendingImages() const;

 private:
  link::ChannelArray& channels_;
  link::RequestSources& sources_;
  image::MemoryImages& images_;
  ChannelReporter& reporter_;
  const link::FirmwareImage* firmware_{nullptr};
  std::array<std::size_t, link::kChannelCount> replyLengths_{};
  std::uint8_t downloadOkCount_{0};
  std::array<bool, link::kChannelCount> sequenceSettled_{};
  std::array<bool, link::kChannelCount> autoUpgradeSpent_{};
  // The receive event whose reply the channel's running step last took, while a further request is out.
  std::array<std::optional<std::uint32_t>, link::kChannelCount> answeredEvent_{};
  // The load of each channel's reply watchdog: the budget of its step, or the hold after a passed sequence.
  std::array<std::uint16_t, link::kChannelCount> watchdogLoads_ = WatchdogLoadsAtStart();
  // The operation of each channel, from its first step to its outcome.
  std::array<OperationKind, link::kChannelCount> operationKind_{};
  std::array<bool, link::kChannelCount> outcomeTold_{};
  std::array<std::string, link::kChannelCount> lastLine_;
  std::array<std::string, link::kChannelCount> failureLines_;
  // The image a running read writes into, as it was before the read; one read at a time (channel 0's).
  struct KeptImage {
    int channel{-1};
    link::TransferArea area{link::TransferArea::Main};
    std::vector<std::uint8_t> bytes;
  };
  KeptImage keptImage_;

  /// The outcome of a read: a read that did not pass puts the kept image back; either way it is let go.
  void SettleRead(int channel, OperationResult result);

  void CountDownWatchdog(int channel);
  /// Loads the channel's watchdog with the budget of the step its pending code names.
  void LoadStepBudget(int channel);
  static std::array<std::uint16_t, link::kChannelCount> WatchdogLoadsAtStart();
  /// Tells the reporter the outcome of the channel's running operation, unless it was told already.
  void TellOutcome(int channel, OperationResult result, std::string failure);
  std::string FailureText(int channel) const;
};

/// A reply with no operation pending: the channel's operation ends as passed, without a line.
void OnIdleReply(OperationsEngine& engine, std::uint8_t status, int channel);

}  // namespace tamselgp::operations
