#pragma once

// One programmer channel as the engine keeps it: the link (port, buffers, pending code, counters and
// flags), what the engine knows of its unit, of the operation it runs and of its gauge. The engine is the
// only writer; everyone else reads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "link/programmer_channel.h"
#include "operations/operation_outcome.h"
#include "operations/step_budget.h"

namespace tamselgp::operations {

enum class GaugeColour { Blue, Red };

/// A channel's progress gauge as the engine last set it; the reporter shows it.
struct GaugeState {
  int position{0};
  int maximum{100};
  GaugeColour colour{GaugeColour::Blue};
};

struct ChannelRecord : link::ProgrammerChannel {
  /// The identity text the unit answered the last search with; empty when unknown.
  std::string Identity;
  /// Why the last search or off-line start did not open the port, as the channel's line said it; empty
  /// when it opened or the channel was not in use.
  std::string PortRefusal;
  GaugeState GaugeShown;
  /// The decoded length of the reply being handled: reply data is read only as far as the reply reaches.
  std::size_t ReplyLength{0};
  /// A passed automatic sequence holds the channel busy, awaiting no reply.
  bool SequenceSettled{false};
  /// Discovery has upgraded the unit once by itself (AutoUpgradeSpent on the engine).
  bool AutoUpgradeSpent{false};
  /// The receive event whose reply the running step last took, while a further request is out.
  std::optional<std::uint32_t> AnsweredEvent;
  /// The load of the reply watchdog: the budget of the step, or the hold after a passed sequence.
  std::uint16_t WatchdogLoad{kBaseBudgetTicks};
  /// A passed operation whose outcome waits for a quiet moment, in supervision ticks: a unit that answered
  /// one request twice sends a reply more than it was asked for, and the operation fails instead of
  /// passing one request ahead of its unit. 0 while nothing waits.
  std::uint16_t ConfirmTicks{0};
  /// The passed operation is a download: once confirmed, its unit is counted and told to restart.
  bool RestartWhenConfirmed{false};
  /// Supervision ticks since the last reply of the running operation, and the longest such gap: the
  /// confirmation waits long enough for the reply that a request answered twice has put one behind.
  std::uint16_t TicksSinceReply{0};
  std::uint16_t LongestReplyGap{0};
  /// Identify requests sent after a firmware upgrade's finishing request, awaiting the new firmware.
  std::uint8_t IdentifyRequestsSent{0};
  /// The operation, from its first step to its outcome.
  OperationKind Kind{};
  bool OutcomeTold{false};
  /// The station's verdict on the channel's latest operation, for the completion notices of its unit: a
  /// notice reports on a chip the station has judged and never overturns that verdict. Empty while none
  /// is known, and after a download or an upgrade, after which the unit programs on its own.
  std::optional<OperationResult> Verdict;
  /// A completion notice has been counted against Verdict (each operation counts once).
  bool VerdictCounted{false};
  /// The result of a completion notice that came before the station's verdict; counted with it.
  std::optional<std::uint8_t> EarlyCompletion;
  std::string LastLine;
  std::string FailureLines;
};

}  // namespace tamselgp::operations
