#include "link/reply_forms.h"

#include <algorithm>
#include <array>

#include "chip/chip_config_block.h"
#include "link/frame_codec.h"
#include "link/identity.h"
#include "link/report_texts.h"

namespace tamselgp::link {
namespace {

using enum ReplyContent;

constexpr std::array<StepForms, 21> kSteps = {{
    {PendingCode::DownloadConfig, "download configuration", Status},
    {PendingCode::MainBlock, "main flash download", Status},
    {PendingCode::ExtBlock, "extended flash download", Status},
    {PendingCode::DataFlashBlock, "data flash download", Status},
    {PendingCode::BlankCheck, "blank check", AreaFlags},
    {PendingCode::Erase, "erase", Status},
    {PendingCode::ProgramMain, "main flash programming", Status},
    {PendingCode::Verify, "verification", AreaSums},
    {PendingCode::ExtVerify, "extended flash verification", AreaSum},
    {PendingCode::DataVerify, "data flash verification", AreaSum},
    {PendingCode::ReadMain, "main flash read", DataBlock},
    {PendingCode::ProgramExt, "extended flash programming", Status},
    {PendingCode::ReadExt, "extended flash read", DataBlock},
    {PendingCode::ReadChecksum, "checksum read", AreaSums},
    {PendingCode::ProgramDataFlash, "data flash programming", Status},
    {PendingCode::ReadDataFlash, "data flash read", DataBlock},
    {PendingCode::OptionWrite, "option write", Status},
    {PendingCode::OptionRead, "option read", ConfigBlock},
    {PendingCode::FirmwareUpgrade, "firmware upgrade", Status},
    // After the finishing request the unit restarts into its new firmware and says nothing until it is
    // asked for its identity again; its identity then completes the upgrade.
    {PendingCode::FirmwareFinish, "firmware upgrade's restart", Identity},
    {PendingCode::Idle, "", Silence},
}};

std::uint16_t PayloadLength(std::span<const std::uint8_t> reply) {
  return static_cast<std::uint16_t>(reply[kPayloadLengthOffset] | (reply[kPayloadLengthOffset + 1] << 8));
}

bool HasSignature(std::span<const std::uint8_t> reply) {
  return std::equal(kReplySignature.begin(), kReplySignature.end(), reply.begin());
}

/// A data form: its payload length is its own, and a reply of that length is that form.
bool IsDataForm(ReplyContent content) {
  return content != Status && content != Identity && content != Silence;
}

}  // namespace

std::uint16_t FormPayloadLength(ReplyContent content) {
  switch (content) {
    case Status:
      return 1;
    case AreaFlags:
      return 2;
    case AreaSums:
      return 14;
    case AreaSum:
      return 6;
    case DataBlock:
      return static_cast<std::uint16_t>(kDataBlockLength);
    case ConfigBlock:
      return static_cast<std::uint16_t>(chip::kConfigBlockSize);
    case Identity:
    case Silence:
      return 0;
  }
  return 0;
}

std::span<const StepForms> ReplyFormTable() {
  // Idle is the table's last row: it answers nothing and is no step.
  return std::span<const StepForms>(kSteps.data(), kSteps.size() - 1);
}

const StepForms* FormsOf(PendingCode pending) {
  const std::span<const StepForms> steps = ReplyFormTable();
  const auto step =
      std::find_if(steps.begin(), steps.end(), [pending](const StepForms& s) { return s.pending == pending; });
  return step != steps.end() ? &*step : nullptr;
}

ReplyJudgement JudgeReply(const StepForms& step, std::span<const std::uint8_t> reply) {
  ReplyJudgement judgement;
  judgement.status = CheckReply(reply);
  judgement.payloadLength = PayloadLength(reply);
  const std::uint16_t length = judgement.payloadLength;
  const auto verdict = [&](ReplyVerdict v) {
    judgement.verdict = v;
    return judgement;
  };
  const bool sound = judgement.status != kStatusCheckWordMismatch && judgement.status != kStatusMalformedFrame;
  // The step's own data form first: a read block may hold any bytes, an identity text among them.
  if (sound && IsDataForm(step.answer) && length == FormPayloadLength(step.answer)) {
    // The verification and checksums replies open with the unit's own status: an error code there refuses.
    if (step.answer == AreaSums && !IsAcceptedStatus(reply[kReplyUnitStatusOffset])) {
      judgement.status = reply[kReplyUnitStatusOffset];
      return verdict(ReplyVerdict::Refusal);
    }
    return verdict(ReplyVerdict::Answer);
  }
  // The identity is judged as discovery judges it, its check word aside: a unit that restarted speaks
  // its identity whatever step the station awaits.
  if (HasSignature(reply) && length >= kIdentityMinPayload && reply.size() > kIdentityTextOffset) {
    IdentityField identity = ExpectedIdentityField();
    if (MatchIdentity(reply, identity, kIdentityTextOffset) == 0) {
      return verdict(step.answer == Identity ? ReplyVerdict::Answer : ReplyVerdict::Identity);
    }
    IdentityField boot = ExpectedIdentityField();
    if (MatchIdentityOrBoot(reply, boot, kIdentityTextOffset) == 0) {
      return verdict(step.answer == Identity ? ReplyVerdict::Answer : ReplyVerdict::BootIdentity);
    }
  }
  // A damaged reply has no form to judge: its status (0x23, 0x20) reaches the handler, which reports it as
  // it reports an error code of the unit.
  if (!sound) return verdict(ReplyVerdict::Answer);
  if (length <= kStatusFormMaxPayload) {
    // The status form: the answer of a step that awaits an acknowledgement, and for every step a refusal
    // its handler reports; an acknowledgement where data or the identity belongs answers nothing asked.
    if (step.answer == Status || !IsAcceptedStatus(judgement.status)) return verdict(ReplyVerdict::Answer);
    return verdict(ReplyVerdict::Acknowledgement);
  }
  // A long reply of no form of the step: one of the unit's error codes in byte 8 refuses the request.
  if (IsKnownErrorCode(reply[kReplyUnitStatusOffset])) {
    judgement.status = reply[kReplyUnitStatusOffset];
    return verdict(ReplyVerdict::Refusal);
  }
  return verdict(ReplyVerdict::OtherForm);
}

std::string_view FormNameOfLength(std::uint16_t payloadLength) {
  if (payloadLength >= 1 && payloadLength <= kStatusFormMaxPayload) {
    return payloadLength == FormPayloadLength(AreaFlags) ? "a blank check's reply" : "a status reply";
  }
  if (payloadLength == FormPayloadLength(AreaSums)) return "a verification's or checksums' reply";
  if (payloadLength == FormPayloadLength(AreaSum)) return "a single area's verification reply";
  if (payloadLength == FormPayloadLength(DataBlock)) return "a read block";
  if (payloadLength == FormPayloadLength(ConfigBlock)) return "a configuration block";
  return "a reply";
}

}  // namespace tamselgp::link
