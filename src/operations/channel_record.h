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
  /// The operation, from its first step to its outcome.
  OperationKind Kind{};
  bool OutcomeTold{false};
  std::string LastLine;
  std::string FailureLines;
};

}  // namespace tamselgp::operations
