// The programmer firmware upgrade: the firmware image block by block, one block outstanding, then the
// finishing request with which the unit starts its new firmware.

#include <algorithm>
#include <string>

#include "link/identity.h"
#include "link/request_senders.h"
#include "operations/operation_handlers.h"

namespace tamselgp::operations {
namespace {

constexpr int kUpgradeGaugeStart = 2;

void SendBlock(EngineCore& engine, int channel) {
  link::ProgrammerChannel& ch = engine.Channel(channel);
  // Without a firmware (never the case once started) nothing is sent and the watchdog ends the channel.
  if (const link::FirmwareImage* firmware = engine.Firmware()) {
    link::SendFirmwareBlock(ch, ch.BlockCounter, *firmware, engine.Sources().Random);
  }
}

/// The upgrade did not take: its reason, then a red gauge. Upgrading stays set, as after a time-out.
void FailUpgrade(EngineCore& engine, int channel, const std::string& reason) {
  engine.FailureLine("Firmware Upgrade Failed: " + reason + "!", channel);
  engine.EndOperation(channel, true);
}

}  // namespace

bool StartFirmwareUpgrade(EngineCore& engine, int channel) {
  const link::FirmwareImage* firmware = engine.Firmware();
  if (firmware == nullptr || !firmware->Ready) return false;
  link::ProgrammerChannel& ch = engine.Channel(channel);
  ch.Upgrading = 1;
  ch.Identified = 1;
  // The pending code first: the upgrade is an operation of its own, and one it cuts short ends as failed.
  ch.PendingCommand = link::PendingCode::FirmwareUpgrade;
  // Busy, no timed progress, the watchdog's start load, block counter 0 and a blue gauge of BlockTotal.
  engine.BeginOperation(link::FirmwareBlockTotal(firmware->End), true, channel);
  engine.SetGaugeProgress(channel, kUpgradeGaugeStart);
  engine.ChannelLine("开始升级编程器固件......", channel);
  SendBlock(engine, channel);
  return true;
}

void OnFirmwareBlockReply(EngineCore& engine, std::uint8_t status, int channel) {
  link::ProgrammerChannel& ch = engine.Channel(channel);
  if (!Accepted(status)) {
    // A refused block is not in the unit: starting the rest of the firmware would run a broken image.
    engine.ReportStatus(status, channel);
    return FailUpgrade(
        engine, channel,
        "block " + std::to_string(ch.BlockCounter + 1) + " of " + std::to_string(ch.BlockTotal) + " refused");
  }
  engine.StepGauge(channel);
  ++ch.BlockCounter;
  if (ch.BlockCounter < ch.BlockTotal) return SendBlock(engine, channel);
  ch.PendingCommand = link::PendingCode::FirmwareFinish;
  engine.Channel(channel).IdentifyRequestsSent = 0;
  engine.LoadWatchdog(channel, kFirmwareFinishWait);
  link::SendFirmwareFinish(ch);
}

void OnFirmwareFinishReply(EngineCore& engine, std::uint8_t status, int channel) {
  const std::span<const std::uint8_t> reply(engine.Channel(channel).WorkBuffer.data(), engine.ReplyLength(channel));
  link::IdentityField identity = link::ExpectedIdentityField();
  if (link::MatchIdentity(reply, identity, link::kIdentityTextOffset) == 0) {
    // The unit runs its firmware again: only now is the upgrade complete.
    engine.Channel(channel).Upgrading = 0;
    engine.ChannelLine("Firmware 1 Upgrade Completed!", channel);
    engine.EndOperation(channel, false);
    return;
  }
  if (!Accepted(status)) {
    engine.ReportStatus(status, channel);
    return FailUpgrade(engine, channel, "the unit refused the finishing request");
  }
  FailUpgrade(engine, channel, "the unit restarted in boot mode: the new firmware did not start");
}

void AwaitNewFirmware(EngineCore& engine, int channel) {
  ChannelRecord& ch = engine.Channel(channel);
  if (ch.IdentifyRequestsSent >= kFirmwareIdentifyRequests) {
    return FailUpgrade(engine, channel, "the unit did not answer with its identity after the finishing request");
  }
  ++ch.IdentifyRequestsSent;
  engine.LoadWatchdog(channel, kFirmwareIdentifyWait);
  engine.SendIdentifyRequest(channel);
}

}  // namespace tamselgp::operations
