/*
 * Turns a channel's pending code and automatic-sequence flag into the kind of operation it begins,
 * and gives each kind and result a fixed text name for reports.
 */
#include "operations/operation_outcome.h"

#include <array>
#include <utility>

namespace tamselgp::operations {

// For example, BlankCheck with autoSequence set gives Auto; without the flag the table gives
// BlankCheck.
OperationKind KindOfOperation(link::PendingCode pending, bool autoSequence) {
  using link::PendingCode;
  // Several step codes share one kind, such as the four download steps all giving Download. Any
  // code not listed falls through to Other.
  static constexpr std::array<std::pair<PendingCode, OperationKind>, 19> kinds{{
      {PendingCode::DownloadConfig, OperationKind::Download},
      {PendingCode::MainBlock, OperationKind::Download},
      {PendingCode::ExtBlock, OperationKind::Download},
      {PendingCode::DataFlashBlock, OperationKind::Download},
      {PendingCode::BlankCheck, OperationKind::BlankCheck},
      {PendingCode::Erase, OperationKind::Erase},
      {PendingCode::ProgramMain, OperationKind::Program},
      {PendingCode::ProgramExt, OperationKind::Program},
      {PendingCode::ProgramDataFlash, OperationKind::Program},
      {PendingCode::Verify, OperationKind::Verify},
      {PendingCode::ExtVerify, OperationKind::Verify},
      {PendingCode::DataVerify, OperationKind::Verify},
      {PendingCode::ReadMain, OperationKind::Read},
      {PendingCode::ReadExt, OperationKind::Read},
      {PendingCode::ReadDataFlash, OperationKind::Read},
      {PendingCode::ReadChecksum, OperationKind::Checksum},
      {PendingCode::OptionWrite, OperationKind::OptionWrite},
      {PendingCode::OptionRead, OperationKind::OptionRead},
      {PendingCode::FirmwareUpgrade, OperationKind::Firmware},
  }};
  // The automatic sequence begins with the blank check; the command sets AutoSequence before it.
  if (pending == PendingCode::BlankCheck && autoSequence) return OperationKind::Auto;
  for (const auto& [code, kind] : kinds) {
    if (code == pending) return kind;
  }
  return OperationKind::Other;
}

std::string_view OperationKindName(OperationKind kind) {
  // Indexed by the enum's value, so the order must match OperationKind's declaration. A kind added
  // without a name here makes at() throw std::out_of_range.
  static constexpr std::array<std::string_view, 12> names{
      "download", "auto",     "blank-check",  "erase",       "program",  "verify",
      "read",     "checksum", "option-write", "option-read", "firmware", "other",
  };
  return names.at(static_cast<std::size_t>(kind));
}

std::string_view OperationResultName(OperationResult result) {
  // Same order as OperationResult: Passed, Failed, TimedOut.
  static constexpr std::array<std::string_view, 3> names{"passed", "failed", "timed-out"};
  return names.at(static_cast<std::size_t>(result));
}

}  // namespace tamselgp::operations
