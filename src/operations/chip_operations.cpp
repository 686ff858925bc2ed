// Blank check, erase, programming of the three areas, verification, and the automatic sequence that chains
// them (blank check, erase when needed, program, verify) while the channel's AutoSequence is set.

#include <optional>
#include <string>

#include "link/request_senders.h"
#include "operations/area_sum_checks.h"
#include "operations/operation_handlers.h"

namespace tamselgp::operations {
namespace {

constexpr int kVerifyValue = 1000;

bool Auto(EngineCore& engine, int channel) {
  return engine.Channel(channel).AutoSequence == 1;
}

void StartChipCommand(EngineCore& engine, int channel, link::PendingCode pending, int value, std::string_view line,
                      std::uint16_t subFunction) {
  engine.BeginStep(channel, pending, value, false, line);
  engine.RequireSent(channel,
                     link::SendChipCommand(engine.Channel(channel), link::kCmdChip, subFunction, engine.Sources()));
}

/// An accepted program block: watchdog, counter and gauge move on; true while blocks remain.
bool AdvanceProgram(EngineCore& engine, int channel) {
  link::ProgrammerChannel& ch = engine.Channel(channel);
  ch.ReplyWatchdog = link::kWatchdogOnStart;
  ch.BlockCounter = static_cast<std::uint16_t>(ch.BlockCounter + link::kBlocksPerRequest);
  engine.SetGaugeProgress(channel, ch.BlockCounter);
  return ch.BlockCounter < ch.BlockTotal;
}

/// The end of programming: the verification in automatic mode, else a passed operation and its line.
void FinishProgramming(EngineCore& engine, int channel, std::string_view line) {
  if (Auto(engine, channel)) return StartVerify(engine, channel);
  engine.EndOperation(channel, false);
  engine.ChannelLine(line, channel);
}

void ReportNotBlankAreas(EngineCore& engine, int channel, std::uint8_t flags) {
  engine.ChannelLine((flags & link::kReplyAreaMain) ? "Mian Flash is not blank!" : "Mian Flash is blank!", channel);
  engine.ChannelLine((flags & link::kReplyAreaExt) ? "Extend Flash is not blank!" : "Extend Flash is blank!", channel);
  engine.ChannelLine((flags & link::kReplyAreaData) ? "Data Flash is not blank!" : "Data Flash is blank!", channel);
}

/// A chip that is not blank: erased in automatic mode, else the blank check has failed.
void NotBlank(EngineCore& engine, int channel) {
  engine.ChannelLine("Chip is not blank!", channel);
  if (Auto(engine, channel)) return StartErase(engine, channel);
  engine.EndOperation(channel, true);
}

/// The verify-all reply: its flags and the chip's three sums (a unit status that refuses never gets here).
constexpr std::size_t kVerifyReplyEnd = link::kReplyDataSumOffset + 4;

void EvaluateVerify(EngineCore& engine, int channel) {
  const std::optional<ReplyData> reply = RequireReply(engine, channel, kVerifyReplyEnd);
  if (!reply) return;
  // The unit's flags, and every area whose sum on the chip is not the sum of the image the station sent:
  // the station's own sums are the last word, whatever the flags say.
  const std::uint8_t mismatches = reply->Byte(link::kReplyAreaFlagsOffset) | SumMismatches(engine, *reply);
  if (mismatches == 0) {
    engine.ChannelLine("Chip Verify Success!", channel);
    // In automatic mode the line is the last word: the channel stays busy until supervision frees it.
    if (Auto(engine, channel)) return engine.SettleSequence(channel);
    engine.EndOperation(channel, false);
    return;
  }
  ReportVerifyAreas(engine, channel, *reply, mismatches);
  engine.ChannelLine("Chip Verify Failed!", channel);
  // Ended after its lines, so that the mismatch lines are the operation's failure text.
  engine.EndOperation(channel, true);
}

/// One area's verification: the unit's match byte kStatusAck and the station's own sum of the area.
void EvaluateAreaVerify(EngineCore& engine, std::uint8_t status, int channel, std::string_view area,
                        std::uint32_t bufferSum) {
  if (status != link::kStatusOk) return FailStep(engine, status, channel);
  const std::optional<ReplyData> reply = RequireReply(engine, channel, link::kReplyAreaSumOffset + 4);
  if (!reply) return;
  const std::uint32_t chipSum = reply->Word32(link::kReplyAreaSumOffset);
  if (reply->Byte(link::kReplyUnitStatusOffset) == link::kStatusAck && chipSum == bufferSum) {
    engine.ChannelLine(std::string(area) + " Verify Success!", channel);
    engine.EndOperation(channel, false);
    return;
  }
  engine.FailureLine(SumMismatchLine(area, chipSum, bufferSum), channel);
  engine.EndOperation(channel, true);
}

}  // namespace

void StartAutoProgram(EngineCore& engine, int channel) {
  StartChipCommand(engine, channel, link::PendingCode::BlankCheck, kSingleStepValue,
                   "开始自动编程,目标芯片空检查......", link::kChipBlankCheck);
}

void StartBlankCheck(EngineCore& engine, int channel) {
  StartChipCommand(engine, channel, link::PendingCode::BlankCheck, kSingleStepValue, "Do Chip blank checking......",
                   link::kChipBlankCheck);
}

void StartErase(EngineCore& engine, int channel) {
  StartChipCommand(engine, channel, link::PendingCode::Erase, kSingleStepValue, "Do Chip Erasing......",
                   link::kChipErase);
}

void StartProgramMain(EngineCore& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::ProgramMain, engine.Chip().MainFlashParam, true,
                   "Starting Data programming......");
  engine.RequireSent(channel, link::SendProgramMainBlock(engine.Channel(channel), engine.Sources()));
}

void StartProgramExt(EngineCore& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::ProgramExt, engine.Chip().ExtFlashParam / 4, true,
                   "Starting Extend Data programming......");
  engine.RequireSent(channel, link::SendProgramExtBlock(engine.Channel(channel), engine.Sources()));
}

void StartProgramDataFlash(EngineCore& engine, int channel) {
  engine.BeginStep(channel, link::PendingCode::ProgramDataFlash, engine.Chip().DataFlashParam / 4, true,
                   "Starting Data Flash Programming......");
  engine.RequireSent(channel, link::SendProgramDataFlashBlock(engine.Channel(channel), engine.Sources()));
}

void StartVerify(EngineCore& engine, int channel) {
  StartChipCommand(engine, channel, link::PendingCode::Verify, kVerifyValue, "编程完成，执行校验......",
                   link::kChipVerifyAll);
}

void StartExtVerify(EngineCore& engine, int channel) {
  StartChipCommand(engine, channel, link::PendingCode::ExtVerify, kSingleStepValue,
                   "Do Chip Ext. Falsh Data Verification......", link::kChipVerifyExt);
}

void StartDataVerify(EngineCore& engine, int channel) {
  StartChipCommand(engine, channel, link::PendingCode::DataVerify, kSingleStepValue,
                   "Do Chip Data Flash Verification......", link::kChipVerifyData);
}

void OnBlankCheckReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (status == link::kStatusNotBlank || status == link::kStatusNotBlankUsb) return NotBlank(engine, channel);
  if (!Accepted(status)) return FailStep(engine, status, channel);
  // Blank is what the unit's flags say, never what a reply without them leaves unsaid.
  const std::optional<ReplyData> reply = RequireReply(engine, channel, link::kReplyAreaFlagsOffset + 1);
  if (!reply) return;
  const std::uint8_t flags = reply->Byte(link::kReplyAreaFlagsOffset);
  if (flags != 0) {
    ReportNotBlankAreas(engine, channel, flags);
    return NotBlank(engine, channel);
  }
  engine.ChannelLine("Current Chip is blank!", channel);
  if (Auto(engine, channel)) return StartProgramMain(engine, channel);
  engine.EndOperation(channel, false);
}

void OnEraseReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  engine.ChannelLine("Chip has been erased!", channel);
  if (Auto(engine, channel)) return StartProgramMain(engine, channel);
  engine.EndOperation(channel, false);
}

void OnProgramMainReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  if (AdvanceProgram(engine, channel)) {
    return engine.RequireSent(channel, link::SendProgramMainBlock(engine.Channel(channel), engine.Sources()));
  }
  if (engine.Settings().ProgramExtFlash) return StartProgramExt(engine, channel);
  if (engine.Settings().ProgramDataFlash) return StartProgramDataFlash(engine, channel);
  FinishProgramming(engine, channel, "Programming Success!");
}

void OnProgramExtReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  if (AdvanceProgram(engine, channel)) {
    return engine.RequireSent(channel, link::SendProgramExtBlock(engine.Channel(channel), engine.Sources()));
  }
  if (engine.Settings().ProgramDataFlash) return StartProgramDataFlash(engine, channel);
  FinishProgramming(engine, channel, "Programming Success!");
}

void OnProgramDataFlashReply(EngineCore& engine, std::uint8_t status, int channel) {
  if (!Accepted(status)) return FailStep(engine, status, channel);
  if (AdvanceProgram(engine, channel)) {
    return engine.RequireSent(channel, link::SendProgramDataFlashBlock(engine.Channel(channel), engine.Sources()));
  }
  FinishProgramming(engine, channel, "E2 Data write success!");
}

void OnVerifyReply(EngineCore& engine, std::uint8_t status, int channel) {
  engine.FillGauge(channel);
  // A short reply (status 6) carries no flags and sums: only a data reply can pass.
  if (status != link::kStatusOk) return FailStep(engine, status, channel);
  EvaluateVerify(engine, channel);
}

void OnExtVerifyReply(EngineCore& engine, std::uint8_t status, int channel) {
  EvaluateAreaVerify(engine, status, channel, "Ext. Flash", engine.Sources().Sums.ExtVerifySum);
}

void OnDataVerifyReply(EngineCore& engine, std::uint8_t status, int channel) {
  EvaluateAreaVerify(engine, status, channel, "Data Flash", engine.Sources().Sums.DataVerifySum);
}

}  // namespace tamselgp::operations
