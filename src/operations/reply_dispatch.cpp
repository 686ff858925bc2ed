// The reply dispatch: every frame of an identified unit judged against the step its channel awaits and
// handed to the handler of its pending code; and the parts every starter and handler shares.
#include "operations/engine_core.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>

#include "link/frame_codec.h"
#include "link/reply_forms.h"
#include "link/report_texts.h"
#include "operations/operation_handlers.h"
#include "text/hex_text.h"

namespace tamselgp::operations {
namespace {

constexpr std::string_view kAnsweredTwiceLine = "The unit answered one request twice!";

/// What the step awaits, in words: "an acknowledgement", "the verification's reply of 14 data bytes".
std::string ExpectedReply(const link::StepForms& step) {
  switch (step.answer) {
    case link::ReplyContent::Status:
      return "an acknowledgement";
    case link::ReplyContent::Identity:
      return "the unit's identity";
    case link::ReplyContent::Silence:
      return "no reply";
    default:
      return "the " + std::string(step.step) + "'s reply of " + std::to_string(link::FormPayloadLength(step.answer)) +
             " data bytes";
  }
}

}  // namespace

void EngineCore::Subscribe(EngineObserver& observer) {
  if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end()) observers_.push_back(&observer);
}

void EngineCore::Unsubscribe(EngineObserver& observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
}

ReplyHandler ReplyHandlerFor(link::PendingCode pending) {
  // The pending codes with a handler of their own; every other code, idle included, is absorbed.
  using link::PendingCode;
  static const std::map<PendingCode, ReplyHandler> handlers = {
      {PendingCode::DownloadConfig, &OnDownloadConfigReply},
      {PendingCode::MainBlock, &OnMainBlockReply},
      {PendingCode::ExtBlock, &OnExtBlockReply},
      {PendingCode::DataFlashBlock, &OnDataFlashBlockReply},
      {PendingCode::BlankCheck, &OnBlankCheckReply},
      {PendingCode::Erase, &OnEraseReply},
      {PendingCode::ProgramMain, &OnProgramMainReply},
      {PendingCode::ProgramExt, &OnProgramExtReply},
      {PendingCode::ProgramDataFlash, &OnProgramDataFlashReply},
      {PendingCode::Verify, &OnVerifyReply},
      {PendingCode::ExtVerify, &OnExtVerifyReply},
      {PendingCode::DataVerify, &OnDataVerifyReply},
      {PendingCode::ReadMain, &OnReadMainReply},
      {PendingCode::ReadExt, &OnReadExtReply},
      {PendingCode::ReadDataFlash, &OnReadDataFlashReply},
      {PendingCode::ReadChecksum, &OnReadChecksumReply},
      {PendingCode::OptionWrite, &OnOptionWriteReply},
      {PendingCode::OptionRead, &OnOptionReadReply},
      {PendingCode::FirmwareUpgrade, &OnFirmwareBlockReply},
      {PendingCode::FirmwareFinish, &OnFirmwareFinishReply},
      {PendingCode::Idle, &OnIdleReply},
  };
  const auto handler = handlers.find(pending);
  return handler != handlers.end() ? handler->second : &OnIdleReply;
}

void EngineCore::DispatchReply(int channel, std::size_t frameLength) {
  ChannelRecord& ch = Channel(channel);
  std::size_t inLength = frameLength;
  std::size_t decoded = 0;
  const std::uint8_t decodeStatus = link::DecodeFrame(ch.FrameBuffer, inLength, ch.WorkBuffer, decoded);
  if (decodeStatus != link::kStatusOk) {
    // A damaged frame may have been a refusal: a pass awaiting its quiet moment does not stand.
    if (ch.ConfirmTicks > 0) return RefuteConfirmation(channel, link::StatusText(decodeStatus));
    // The status line first, so that it is the operation's failure text.
    ReportStatus(decodeStatus, channel);
    // Only a step that awaits a reply fails by a damaged one; on a channel whose outcome is known (idle, or
    // held after a passed sequence) the line is all: its gauge keeps the colour of its outcome.
    if (ch.Busy && !ch.SequenceSettled) EndOperation(channel, true);
    return;
  }
  const std::span<const std::uint8_t> reply(ch.WorkBuffer.data(), decoded);
  ch.ReplyLength = decoded;
  if (reply[0] == link::kNoticeMarker) {
    HandleProgressNotice(reply, channel);
    return;
  }
  NoteReply(channel);
  if (ch.ConfirmTicks > 0) return RefuteConfirmation(channel, kAnsweredTwiceLine);
  const link::StepForms* step = ch.Busy && !ch.SequenceSettled ? link::FormsOf(ch.PendingCommand) : nullptr;
  // Nothing awaited: an idle channel absorbs the reply, a held one is released.
  if (step == nullptr) return OnIdleReply(*this, link::CheckReply(reply), channel);
  if (ch.AnsweredEvent == ch.ReceiveEvents) {
    FailureLine(kAnsweredTwiceLine, channel);
    EndOperation(channel, true);
    return;
  }
  const link::ReplyJudgement judgement = link::JudgeReply(*step, reply);
  if (judgement.verdict != link::ReplyVerdict::Answer) return RefuseReply(channel, *step, judgement);
  ReplyHandlerFor(ch.PendingCommand)(*this, judgement.status, channel);
  // Still busy: the handler sent the step's next request, which no reply of this event can answer.
  ch.AnsweredEvent = ch.Busy ? std::optional<std::uint32_t>(ch.ReceiveEvents) : std::nullopt;
}

void EngineCore::RefuseReply(int channel, const link::StepForms& step, const link::ReplyJudgement& judgement) {
  using link::ReplyVerdict;
  const std::string during = std::string(step.step);
  switch (judgement.verdict) {
    case ReplyVerdict::Identity:
    case ReplyVerdict::BootIdentity:
      FailureLine(
          judgement.verdict == ReplyVerdict::Identity
              ? "The unit sent its identity: it restarted during the " + during + "!"
              : "The unit sent its boot-mode identity: it restarted during the " + during + " and waits for firmware!",
          channel);
      EndOperation(channel, true);
      // The unit has lost what the station told it: its frames go to discovery until a search finds it.
      Channel(channel).Identified = 0;
      Tell([channel](EngineObserver& observer) { observer.UnitRestarted(channel); });
      return;
    case ReplyVerdict::Refusal:
      FailureLine(link::StatusText(judgement.status), channel);
      break;
    case ReplyVerdict::Acknowledgement:
      FailureLine("An acknowledgement came where " + ExpectedReply(step) +
                      " was expected: the unit answered a request twice or out of step!",
                  channel);
      break;
    case ReplyVerdict::OtherForm:
    case ReplyVerdict::Answer: {
      std::string came(link::FormNameOfLength(judgement.payloadLength));
      came[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(came[0])));
      FailureLine(came + " of " + std::to_string(judgement.payloadLength) + " data bytes came where " +
                      ExpectedReply(step) + " was expected!",
                  channel);
      break;
    }
  }
  EndOperation(channel, true);
}

void OnIdleReply(EngineCore& engine, std::uint8_t /*status*/, int channel) {
  engine.EndOperation(channel, false);
}

}  // namespace tamselgp::operations

namespace tamselgp::operations {

void EngineCore::BeginStep(int channel, link::PendingCode pending, int value, bool blockProgress,
                           std::string_view line) {
  Channel(channel).PendingCommand = pending;
  BeginOperation(value, blockProgress, channel);
  ChannelLine(line, channel);
}

void EngineCore::RequireSent(int channel, std::size_t frameLength) {
  if (frameLength != 0) return;
  // Only a block outside its image is not built: the chip reaches past what the images hold.
  ReportStatus(link::kStatusAddressError, channel);
  EndOperation(channel, true);
}

}  // namespace tamselgp::operations

namespace tamselgp::operations {

void FailStep(EngineCore& engine, std::uint8_t status, int channel) {
  engine.ReportStatus(status, channel);
  engine.EndOperation(channel, true);
}

}  // namespace tamselgp::operations

namespace tamselgp::operations {

std::uint8_t ReplyData::Byte(std::size_t offset) const {
  // Handlers read below the end they required; past it is a defect of the handler, never a made-up byte.
  if (offset >= bytes_.size()) throw std::out_of_range("reply data read past what the handler required");
  return bytes_[offset];
}

std::uint32_t ReplyData::Word32(std::size_t offset) const {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | Byte(offset + i);
  return value;
}

std::optional<ReplyData> RequireReply(EngineCore& engine, int channel, std::size_t end) {
  const std::size_t length = engine.ReplyLength(channel);
  const std::size_t data = length > link::kCheckWordLength ? length - link::kCheckWordLength : 0;
  if (data < end) {
    const auto payload = [](std::size_t bytes) {
      return std::to_string(bytes > link::kHeaderLength ? bytes - link::kHeaderLength : 0);
    };
    engine.FailureLine("Reply too short: " + payload(data) + " of " + payload(end) + " data bytes!", channel);
    engine.EndOperation(channel, true);
    return std::nullopt;
  }
  return ReplyData(std::span<const std::uint8_t>(engine.Channel(channel).WorkBuffer.data(), end));
}

}  // namespace tamselgp::operations
