#pragma once

// How an operation on one channel ended, as the engine knows it: what the operation was (by the command
// that started it), whether it passed, failed or ran out of time, and the failure text the channel showed.

#include <string>
#include <string_view>

#include "link/protocol.h"

namespace tamselgp::operations {

/// An operation on a channel, named by the command that started it.
enum class OperationKind {
  Download,
  Auto,
  BlankCheck,
  Erase,
  Program,
  Verify,
  Read,
  Checksum,
  OptionWrite,
  OptionRead,
  Firmware,
  Other,
};

enum class OperationResult { Passed, Failed, TimedOut };

struct OperationOutcome {
  OperationKind kind{OperationKind::Other};
  OperationResult result{OperationResult::Passed};
  /// What the channel reported of its failure: the status text, the checksum mismatch lines, the time-out
  /// line or the reason the operation was abandoned. Empty for a passed operation.
  std::string failure;
  /// The channel's port and the identity its unit answered the last search with (empty when unknown), as
  /// the outcome is told: what the production record names the unit by.
  std::string port{};
  std::string identity{};
};

/// The operation that a step with this pending code begins when the channel is idle; `autoSequence` is
/// the channel's AutoSequence flag (a blank check that begins the automatic sequence is Auto).
OperationKind KindOfOperation(link::PendingCode pending, bool autoSequence);

/// "download", "auto", "blank-check", "erase", "program", "verify", "read", "checksum", "option-write",
/// "option-read", "firmware", "other".
std::string_view OperationKindName(OperationKind kind);

/// "passed", "failed", "timed-out".
std::string_view OperationResultName(OperationResult result);

}  // namespace tamselgp::operations
