// The chip's own checksums of its three areas.

#include <optional>
#include <string>

#include "link/request_senders.h"
#include "operations/area_sum_checks.h"
#include "operations/operation_handlers.h"
#include "text/hex_text.h"

namespace tamselgp::operations {

void StartReadChecksum(EngineCore& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::ReadChecksum, kSingleStepValue, false,
                   "Do Read Chip Checksum Data......");
  engine.RequireSent(channel, link::SendChipCommand(engine.Channel(channel), link::kCmdChip, link::kChipReadChecksums,
                                                    engine.Sources()));
}

void OnReadChecksumReply(EngineCore& engine, std::uint8_t status, int channel) {
  engine.FillGauge(channel);
  if (!Accepted(status)) return FailStep(engine, status, channel);
  // The three sums or nothing: a sum the unit did not send is never shown as read.
  const std::optional<ReplyData> reply = RequireReply(engine, channel, link::kReplyDataSumOffset + 4);
  if (!reply) return;
  const auto sumLine = [&](std::string_view label, std::size_t offset) {
    engine.ChannelLine(std::string(label) + "0x" + text::HexText(reply->Word32(offset), 8) + ".", channel);
  };
  sumLine("Mian Flash CheckSum   = ", link::kReplyMainSumOffset);
  sumLine("Extend Flash CheckSum = ", link::kReplyExtSumOffset);
  sumLine("Data Flash CheckSum   = ", link::kReplyDataSumOffset);
  // With images loaded the station holds the sums they give a chip: a chip that holds other bytes is
  // named, and the read fails, so a checksum read never vouches for a chip that does not hold the images.
  const std::uint8_t mismatches = engine.Sources().ObjectLoaded ? SumMismatches(engine, *reply) : 0;
  if (mismatches != 0) {
    ReportSumMismatches(engine, channel, *reply, mismatches);
    engine.EndOperation(channel, true);
    return;
  }
  engine.EndOperation(channel, false);
  engine.ChannelLine("Read CheckSum Success!", channel);
}

}  // namespace tamselgp::operations
