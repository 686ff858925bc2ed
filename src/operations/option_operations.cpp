// Writing the chip configuration block into the chips and showing a chip's configuration read back.

#include <algorithm>
#include <cstdio>
#include <string>

#include "link/request_senders.h"
#include "operations/operation_handlers.h"
#include "text/hex_text.h"

namespace tamselgp::operations {
namespace {

// Offsets of the configuration in the option read reply.
constexpr std::size_t kSecurityOffset = 8;
constexpr std::size_t kOptionWordsOffset = 40;
constexpr std::size_t kIdCodeOffset = 136;
constexpr int kMaxOptionWords = 16;
constexpr int kWordsPerRow = 4;

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

void ShowOptionWords(OperationsEngine& engine, int channel) {
  const int count = std::min<int>(engine.Chip().OptionWordCount, kMaxOptionWords);
  for (int first = 0; first < count; first += kWordsPerRow) {
    std::string line = "    Option Byte " + TwoDigits(first) + "-" + TwoDigits(first + kWordsPerRow - 1) + " : ";
    for (int k = first; k < first + kWordsPerRow && k < count; ++k) {
      line += "0x" + Hex8(ReplyWord32(engine, channel, kOptionWordsOffset + 4 * static_cast<std::size_t>(k))) + " ";
    }
    engine.Reporter().AppendPlain(line);
  }
}

void ShowIdCode(OperationsEngine& engine, int channel) {
  std::string line = "    Chip ID Code is :";
  for (std::size_t j = 0; j < engine.Chip().IdCodeLength; ++j) {
    line += " " + text::HexText(ReplyByte(engine, channel, kIdCodeOffset + j), 2);
  }
  engine.Reporter().AppendPlain(line);
}

}  // namespace

void StartOptionWrite(OperationsEngine& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::OptionWrite, kSingleStepValue, false,
                   "Start Prog Chip Option and COnfiguration Data ......");
  engine.RequireSent(channel, link::SendOptionWrite(engine.Channel(channel), engine.Sources()));
}

void StartOptionRead(OperationsEngine& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::OptionRead, kSingleStepValue, false,
                   "Start Read Chip Option and Configuration Data......");
  engine.RequireSent(channel, link::SendOptionRead(engine.Channel(channel), engine.Sources()));
}

void OnOptionWriteReply(OperationsEngine& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  engine.ChannelLine("Write Chip Option and Config Success!", channel);
  engine.EndOperation(channel, false);
}

void OnOptionReadReply(OperationsEngine& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  engine.EndOperation(channel, false);
  engine.Reporter().AppendPlain("");
  engine.ChannelLine("Read Chip Config Option Data as Below: ", channel);
  engine.Reporter().AppendPlain("    Chip Security Setting is : 0x" +
                                text::HexText(ReplyByte(engine, channel, kSecurityOffset), 2) + ".");
  ShowOptionWords(engine, channel);
  ShowIdCode(engine, channel);
}

}  // namespace tamselgp::operations
