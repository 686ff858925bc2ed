// The chip's own checksums of its three areas.

#include <string>

#include "link/request_senders.h"
#include "operations/operation_handlers.h"

namespace tamselgp::operations {
namespace {

constexpr int kSingleStepValue = 500;
constexpr std::size_t kMainSumOffset = 10;
constexpr std::size_t kExtSumOffset = 14;
constexpr std::size_t kDataSumOffset = 18;

}  // namespace

void StartReadChecksum(OperationsEngine& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::ReadChecksum, kSingleStepValue, false,
                   "Do Read Chip Checksum Data......");
  engine.RequireSent(channel, link::SendChipCommand(engine.Channel(channel), link::kCmdChip, link::kChipReadChecksums,
                                                    engine.Sources()));
}

void OnReadChecksumReply(OperationsEngine& engine, std::uint8_t status, int channel) {
  engine.FillGauge(channel);
  if (!Accepted(status)) return FailStep(engine, status, channel);
  engine.EndOperation(channel, false);
  const auto sumLine = [&](std::string_view label, std::size_t offset) {
    engine.ChannelLine(std::string(label) + "0x" + Hex8(ReplyWord32(engine, channel, offset)) + ".", channel);
  };
  sumLine("Mian Flash CheckSum   = ", kMainSumOffset);
  sumLine("Extend Flash CheckSum = ", kExtSumOffset);
  sumLine("Data Flash CheckSum   = ", kDataSumOffset);
  engine.ChannelLine("Read CheckSum Success!", channel);
}

}  // namespace tamselgp::operations
