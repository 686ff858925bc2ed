// The download: the configuration request, then the main, extended and data flash images block by block,
// then the restart of the unit.

#include "link/request_senders.h"
#include "operations/operation_handlers.h"

namespace tamselgp::operations {
namespace {

constexpr std::uint32_t kKeyBound = 65535;  // random keys 0 to 65534

/// An accepted data block: the counter and gauge move on; true while blocks remain.
bool AdvanceDownload(EngineCore& engine, int channel) {
  link::ProgrammerChannel& ch = engine.Channel(channel);
  ch.BlockCounter = static_cast<std::uint16_t>(ch.BlockCounter + link::kBlocksPerRequest);
  engine.SetGaugeProgress(channel, ch.BlockCounter + 1);
  return ch.BlockCounter < ch.BlockTotal;
}

/// The last block is acknowledged. The download passes once the unit has kept quiet for a moment (a reply
/// more would show a block acknowledged twice); then it is counted, "Download Success!" is written and the
/// unit is told to restart.
void CompleteDownload(EngineCore& engine, int channel) {
  engine.EndOperation(channel, false);
  engine.RestartWhenConfirmed(channel);
}

}  // namespace

void StartDownload(EngineCore& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::DownloadConfig, kSingleStepValue, false,
                   "Start Data Downloading ......");
  link::RequestSources& sources = engine.Sources();
  const auto key = static_cast<std::uint16_t>(sources.Random.Below(kKeyBound));
  engine.RequireSent(channel, link::SendDownloadConfig(engine.Channel(channel), key, channel, sources));
}

void StartMainDownload(EngineCore& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::MainBlock, engine.Chip().MainFlashParam, true,
                   "Download Main Memory Data ......");
  engine.RequireSent(channel, link::SendMainBlock(engine.Channel(channel), 0, engine.Sources()));
}

void StartExtDownload(EngineCore& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::ExtBlock, engine.Chip().ExtFlashParam / 4, true,
                   "Start to Download Ext. User Data.......");
  engine.RequireSent(channel, link::SendExtBlock(engine.Channel(channel), 0, engine.Sources()));
}

void StartDataFlashDownload(EngineCore& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::DataFlashBlock, engine.Chip().DataFlashParam / 4, true,
                   "Start to Donwload Data Flash Data......");
  engine.RequireSent(channel, link::SendDataFlashBlock(engine.Channel(channel), engine.Sources()));
}

void OnDownloadConfigReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  StartMainDownload(engine, channel);
}

void OnMainBlockReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  link::ProgrammerChannel& ch = engine.Channel(channel);
  if (AdvanceDownload(engine, channel)) {
    engine.RequireSent(channel, link::SendMainBlock(ch, ch.BlockCounter, engine.Sources()));
  } else if (engine.Settings().ProgramExtFlash) {
    StartExtDownload(engine, channel);
  } else if (engine.Settings().ProgramDataFlash) {
    StartDataFlashDownload(engine, channel);
  } else {
    CompleteDownload(engine, channel);
  }
}

void OnExtBlockReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  link::ProgrammerChannel& ch = engine.Channel(channel);
  if (AdvanceDownload(engine, channel)) {
    engine.RequireSent(channel, link::SendExtBlock(ch, ch.BlockCounter, engine.Sources()));
  } else if (engine.Settings().ProgramDataFlash) {
    StartDataFlashDownload(engine, channel);
  } else {
    CompleteDownload(engine, channel);
  }
}

void OnDataFlashBlockReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  if (AdvanceDownload(engine, channel)) {
    engine.RequireSent(channel, link::SendDataFlashBlock(engine.Channel(channel), engine.Sources()));
  } else {
    CompleteDownload(engine, channel);
  }
}

}  // namespace tamselgp::operations
