// Reads of the main, extended and data flash of a chip, block by block, into their images.

#include <algorithm>
#include <optional>

#include "link/request_senders.h"
#include "operations/operation_handlers.h"

namespace tamselgp::operations {
namespace {

constexpr std::size_t kReadDataOffset = link::kPayloadOffset;

struct ReadArea {
  link::TransferArea area;
  std::uint8_t code;  // the read request of the area
  std::string_view doneLine;
};

constexpr ReadArea kMainRead{link::TransferArea::Main, link::kCmdReadMain, "Main Data has bee read out!"};
constexpr ReadArea kExtRead{link::TransferArea::Ext, link::kCmdReadExt, "Ext Memory Data has bee read out!"};
constexpr ReadArea kDataRead{link::TransferArea::Data, link::kCmdReadDataFlash, "Data Falsh has bee read out!"};

void StartRead(EngineCore& engine, int channel, link::PendingCode pending, int value, std::string_view line,
               const ReadArea& read) {
  engine.BeginStep(channel, pending, value, true, line);
  engine.KeepImageForRead(channel, read.area);
  engine.RequireSent(channel, link::SendChipCommand(engine.Channel(channel), read.code, 0, engine.Sources()));
}

/// Copies the reply's 4,096 data bytes into the block of BlockCounter; the block helper keeps the copy
/// inside the image. False, with the step failed, when the reply does not carry the whole block: a bare
/// acknowledgement or a few bytes are no read, and the image keeps what it held.
bool StoreBlock(EngineCore& engine, int channel, link::TransferArea area) {
  const std::optional<ReplyData> reply = RequireReply(engine, channel, kReadDataOffset + link::kDataBlockLength);
  if (!reply) return false;
  link::ProgrammerChannel& ch = engine.Channel(channel);
  const std::span<std::uint8_t> block = link::ImageBlock(engine.Images(), engine.Chip(), area, ch.BlockCounter);
  const std::size_t count = std::min(block.size(), link::kDataBlockLength);
  std::copy_n(ch.WorkBuffer.begin() + kReadDataOffset, count, block.begin());
  return true;
}

void OnReadReply(EngineCore& engine, std::uint8_t status, int channel, const ReadArea& read) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  if (!StoreBlock(engine, channel, read.area)) return;
  link::ProgrammerChannel& ch = engine.Channel(channel);
  ch.ReplyWatchdog = link::kWatchdogOnStart;
  ch.BlockCounter = static_cast<std::uint16_t>(ch.BlockCounter + link::kBlocksPerRequest);
  engine.SetGaugeProgress(channel, ch.BlockCounter);
  if (ch.BlockCounter < ch.BlockTotal) {
    return engine.RequireSent(channel, link::SendChipCommand(ch, read.code, ch.BlockCounter, engine.Sources()));
  }
  engine.ChannelLine(read.doneLine, channel);
  engine.EndOperation(channel, false);
  engine.TellAreaRead(read.area);
}

}  // namespace

void StartReadMain(EngineCore& engine, int channel) {
  StartRead(engine, channel, link::PendingCode::ReadMain, engine.Chip().MainFlashKB, "Start Read Chip Memory......",
            kMainRead);
}

void StartReadExt(EngineCore& engine, int channel) {
  StartRead(engine, channel, link::PendingCode::ReadExt, engine.Chip().ExtFlashUnits / 4,
            "Start Read Chip Boot Memory......", kExtRead);
}

void StartReadDataFlash(EngineCore& engine, int channel) {
  StartRead(engine, channel, link::PendingCode::ReadDataFlash, engine.Chip().DataFlashKB,
            "Start Read Chip E2 Data Memory......", kDataRead);
}

void OnReadMainReply(EngineCore& engine, std::uint8_t status, int channel) {
  OnReadReply(engine, status, channel, kMainRead);
}

void OnReadExtReply(EngineCore& engine, std::uint8_t status, int channel) {
  OnReadReply(engine, status, channel, kExtRead);
}

void OnReadDataFlashReply(EngineCore& engine, std::uint8_t status, int channel) {
  OnReadReply(engine, status, channel, kDataRead);
}

}  // namespace tamselgp::operations
