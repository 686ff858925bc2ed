// Writing the chip configuration block into the chips and showing a chip's configuration read back.

#include <algorithm>
#include <cstdio>
#include <string>

#include "chip/chip_config_block.h"
#include "link/request_senders.h"
#include "operations/operation_handlers.h"
#include "text/hex_text.h"

namespace tamselgp::operations {
namespace {

// Offsets of the configuration in the option read reply.
constexpr std::size_t kSecurityOffset = link::kReplyConfigOffset + chip::kProtectionOffset;
// Each offset is the reply's configuration offset plus the field's offset inside the chip's
// configuration block.
constexpr std::size_t kOptionWordsOffset = link::kReplyConfigOffset + chip::kOptionWordsOffset;
constexpr std::size_t kIdCodeOffset = link::kReplyConfigOffset + chip::kIdCodeOffset;
// At most 16 option words are shown, whatever the chip declares, printed four to a row, so there
// are at most four rows.
constexpr int kMaxOptionWords = 16;
constexpr int kWordsPerRow = 4;

// Zero-pads to two digits: 0 gives "00", 12 gives "12".
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

int OptionWordCount(EngineCore& engine) {
  return std::min<int>(engine.Chip().OptionWordCount, kMaxOptionWords);
}

/// Where the configuration the chip has ends in the reply: the ID code, or the last option word shown.
std::size_t ConfigurationEnd(EngineCore& engine) {
  // The reply must reach the furthest of three ends: the security byte, the last shown option word
  // and the ID code. For a chip with 4 words the middle term is kOptionWordsOffset + 4 ×
  // kOptionWordSize.
  return std::max({kSecurityOffset + 1,
                   kOptionWordsOffset + chip::kOptionWordSize * static_cast<std::size_t>(OptionWordCount(engine)),
                   kIdCodeOffset + engine.Chip().IdCodeLength});
}

void ShowOptionWords(EngineCore& engine, const ReplyData& reply) {
  const int count = OptionWordCount(engine);
  // With 6 words there are rows at 0 and 4. The second row is labelled "04-07" but shows only
  // words 4 and 5, because the inner loop stops at `count`.
  for (int first = 0; first < count; first += kWordsPerRow) {
    std::string line = "    Option Byte " + TwoDigits(first) + "-" + TwoDigits(first + kWordsPerRow - 1) + " : ";
    for (int k = first; k < first + kWordsPerRow && k < count; ++k) {
      const std::size_t at = kOptionWordsOffset + chip::kOptionWordSize * static_cast<std::size_t>(k);
      // Word32 assembles the word with the byte at `at + 3` highest, so bytes 01 02 03 04 print as
      // 0x04030201.
      line += "0x" + text::HexText(reply.Word32(at), 8) + " ";
    }
    engine.Reporter().AppendPlain(line);
  }
}

void ShowIdCode(EngineCore& engine, const ReplyData& reply) {
  std::string line = "    Chip ID Code is :";
  // With an IdCodeLength of 0 the line holds only its label.
  for (std::size_t j = 0; j < engine.Chip().IdCodeLength; ++j) {
    line += " " + text::HexText(reply.Byte(kIdCodeOffset + j), 2);
  }
  engine.Reporter().AppendPlain(line);
}

}  // namespace

void StartOptionWrite(EngineCore& engine, int channel) {
  // The OptionWrite pending code sends the reply to OnOptionWriteReply through the dispatch table.
  engine.BeginStep(channel, link::PendingCode::OptionWrite, kSingleStepValue, false,
                   "Start Prog Chip Option and COnfiguration Data ......");
  // If the sender builds no frame (length 0), RequireSent reports an address error and ends the
  // step as failed.
  engine.RequireSent(channel, link::SendOptionWrite(engine.Channel(channel), engine.Sources()));
}

void StartOptionRead(EngineCore& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::OptionRead, kSingleStepValue, false,
                   "Start Read Chip Option and Configuration Data......");
  engine.RequireSent(channel, link::SendOptionRead(engine.Channel(channel), engine.Sources()));
}

void OnOptionWriteReply(EngineCore& engine, std::uint8_t status, int channel) {
  // A refused status is reported and the operation ends as failed.
  if (!Accepted(status)) return FailStep(engine, status, channel);
  engine.ChannelLine("Write Chip Option and Config Success!", channel);
  engine.EndOperation(channel, false);
}

void OnOptionReadReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  // Option words and an ID code the unit did not send are never shown as read.
  const std::optional<ReplyData> reply = RequireReply(engine, channel, ConfigurationEnd(engine));
  // RequireReply has already written "Reply too short" and ended the operation as failed.
  if (!reply) return;
  engine.EndOperation(channel, false);
  engine.Reporter().AppendPlain("");
  engine.ChannelLine("Read Chip Config Option Data as Below: ", channel);
  // The security setting is the single byte at kSecurityOffset, shown as two hex digits.
  engine.Reporter().AppendPlain("    Chip Security Setting is : 0x" + text::HexText(reply->Byte(kSecurityOffset), 2) +
                                ".");
  ShowOptionWords(engine, *reply);
  ShowIdCode(engine, *reply);
}

}  // namespace tamselgp::operations
