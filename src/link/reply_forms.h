#pragma once

// The forms of reply that answer each step of an operation, in one table. The protocol carries no sequence
// number and no echo of the request, so a reply is judged by its form against the step its channel awaits
// before any handler reads it: a frame of another form (the unit's identity after a restart, another
// step's reply, a refusal, a reply a byte too long) never answers a step. docs/link.md shows the table.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "link/protocol.h"

namespace tamselgp::link {

/// What a reply of one form carries (offsets in the decoded reply, payload lengths in bytes).
enum class ReplyContent : std::uint8_t {
  /// The status form: payload 1 or 2 bytes, byte 8 the status: an acknowledgement (0x00 or 0x06) or an
  /// error code of the unit. Every step may be refused with it; the steps that await an acknowledgement
  /// are answered by it.
  Status,
  /// The blank check's reply, payload 2: byte 8 the unit's status, byte 9 the area flags.
  AreaFlags,
  /// The reply of the verification of all areas and of the checksums, payload 14: byte 8 the unit's
  /// status, byte 9 the mismatch flags (0 in a checksums reply), bytes 10, 14 and 18 the chip's 32-bit
  /// sums of the main, extended and data flash.
  AreaSums,
  /// The reply of a single area's verification, payload 6: byte 8 kStatusAck when the area matches, bytes
  /// 10 to 13 the chip's sum of the area.
  AreaSum,
  /// A read block: payload 4,096 data bytes.
  DataBlock,
  /// The option read's reply: payload 1,024 bytes, the chip's configuration block.
  ConfigBlock,
  /// The unit's identity, as it answers the identify request: its text from byte 28.
  Identity,
  /// No reply: the step is answered by silence (the unit restarts into its new firmware).
  Silence,
};

/// The payload length of a form; for the status form its shortest (1). Identity and silence have none.
std::uint16_t FormPayloadLength(ReplyContent content);
/// A status form's payload is 1 or 2 bytes: byte 8 is the status, a second byte is not read.
inline constexpr std::uint16_t kStatusFormMaxPayload = 2;
/// An identity reply reaches its text: its payload is at least this long.
inline constexpr std::uint16_t kIdentityMinPayload = kIdentityTextOffset - kPayloadOffset + 1;

/// One step: the pending code that awaits it, the step in words and the form that answers it.
struct StepForms {
  PendingCode pending;
  std::string_view step;  // "main flash programming": the texts say what came during which step
  ReplyContent answer;
};

/// Every step with its forms, in pending-code order.
std::span<const StepForms> ReplyFormTable();
/// The forms of the step a pending code awaits; nullptr for idle and every code without a step.
const StepForms* FormsOf(PendingCode pending);

/// A status of the status form that accepts a request: 0x00 or 0x06.
constexpr bool IsAcceptedStatus(std::uint8_t status) {
  return status == kStatusOk || status == kStatusAck;
}

/// How a reply stands to the step its channel awaits.
enum class ReplyVerdict : std::uint8_t {
  Answer,           // the step's form, a refusal in the status form or a damaged reply: its handler judges
  Refusal,          // a reply of no form of the step carrying an error code of the unit in byte 8
  Identity,         // the unit's identity: it restarted
  BootIdentity,     // the identity of a unit in boot mode: it restarted and waits for firmware
  Acknowledgement,  // an acknowledgement where the step awaits data or no reply
  OtherForm,        // a reply of another length than the step's forms
};

struct ReplyJudgement {
  ReplyVerdict verdict{ReplyVerdict::Answer};
  /// The reply's status as CheckReply gives it; for a refusal the code that refuses.
  std::uint8_t status{kStatusOk};
  /// The payload length the reply declares (bytes 6-7).
  std::uint16_t payloadLength{0};
};

/// Judges a decoded reply (at least 8 bytes) against the step. The identity is recognised by its
/// signature, a payload that reaches its text and that text or the boot marker; a reply of the step's own
/// data form is that form whatever its bytes hold. A step that awaits the identity is answered by either
/// identity, its handler telling them apart.
ReplyJudgement JudgeReply(const StepForms& step, std::span<const std::uint8_t> reply);

/// The form a reply of this payload length has when it answers some step, in words ("a read block",
/// "a blank check's reply"); "a reply" for a length no step's form has.
std::string_view FormNameOfLength(std::uint16_t payloadLength);

}  // namespace tamselgp::link
