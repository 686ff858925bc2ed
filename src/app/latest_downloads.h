#pragma once

#include <array>

#include "link/programmer_channel.h"
#include "operations/engine_observer.h"
#include "operations/operation_outcome.h"

namespace tamselgp::app {

/// What the result file of a download-only run vouches for: every unit the last search found holds a
/// download that passed, its own latest one. A count of successes cannot say that: a unit that downloads
/// twice counts twice, and one whose pass was followed by a failed download still counts.
class LatestDownloads final : public operations::EngineObserver {
 public:
  /// A search begins: no unit is found yet, and no download seen before it counts.
  void SearchBegan();
  /// The search found a unit on the channel.
  void Found(int channel) { found_.at(channel) = true; }
  /// A download beginning on the channel clears its pass until the download ends.
  void OperationBegan(int channel, operations::OperationKind kind) override;
  /// A download that passed marks the channel; a download that failed or timed out clears it.
  void OperationEnded(int channel, const operations::OperationOutcome& outcome) override;
  void UnitFound(int channel) override { Found(channel); }
  /// True when the search found at least one unit and the latest download of every found unit passed.
  bool EveryFoundUnitPassed() const;

 private:
  std::array<bool, link::kChannelCount> found_{};
  std::array<bool, link::kChannelCount> passed_{};
};

}  // namespace tamselgp::app
