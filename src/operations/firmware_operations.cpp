// The programmer firmware upgrade: the firmware image block by block, one block outstanding, then the
// finishing request with which the unit starts its new firmware.

#include <algorithm>

#include "link/request_senders.h"
#include "operations/operation_handlers.h"

namespace tamselgp::operations {
namespace {

constexpr int kUpgradeGaugeStart = 2;

void SendBlock(OperationsEngine& engine, int channel) {
  link::ProgrammerChannel& ch = engine.Channel(channel);
  // Without a firmware (never the case once started) nothing is sent and the watchdog ends the channel.
  if (const link::FirmwareImage* firmware = engine.Firmware()) {
    link::SendFirmwareBlock(ch, ch.BlockCounter, *firmware, engine.Sources().Random);
  }
}

void StepGauge(OperationsEngine& engine, int channel) {
  const int gauge = engine.Channel(channel).Gauge;
  ChannelReporter& reporter = engine.Reporter();
  reporter.SetGaugeProgress(gauge, std::min(reporter.GaugeProgress(gauge) + 1, reporter.GaugeMaximum(gauge)));
}

}  // namespace

bool StartFirmwareUpgrade(OperationsEngine& engine, int channel) {
  const link::FirmwareImage* firmware = engine.Firmware();
  if (firmware == nullptr || !firmware->Ready) return false;
  link::ProgrammerChannel& ch = engine.Channel(channel);
  ch.Upgrading = 1;
  ch.Identified = 1;
  // Busy, no timed progress, the watchdog's start load, block counter 0 and a blue gauge of BlockTotal.
  engine.BeginOperation(link::FirmwareBlockTotal(firmware->End), true, channel);
  engine.SetGaugeProgress(channel, kUpgradeGaugeStart);
  ch.PendingCommand = link::PendingCode::FirmwareUpgrade;
  engine.ChannelLine("开始升级编程器固件......", channel);
  SendBlock(engine, channel);
  return true;
}

void OnFirmwareBlockReply(OperationsEngine& engine, std::uint8_t /*status*/, int channel) {
  link::ProgrammerChannel& ch = engine.Channel(channel);
  StepGauge(engine, channel);
  ++ch.BlockCounter;
  if (ch.BlockCounter < ch.BlockTotal) return SendBlock(engine, channel);
  ch.Upgrading = 0;
  link::SendFirmwareFinish(ch);
  engine.ChannelLine("Firmware 1 Upgrade Completed!", channel);
  engine.EndOperation(channel, false);
}

}  // namespace tamselgp::operations
