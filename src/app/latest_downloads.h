#pragma once

#include <array>
#include <string>

#include "app/record_listener.h"
#include "link/programmer_channel.h"
#include "operations/engine_observer.h"
#include "operations/operation_outcome.h"

namespace tamselgp::app {

/// What the result file of a download-only run vouches for: every unit the last search found holds a
/// download that passed, its own latest one, and the production record holds that download's line. A count
/// of successes cannot say that: a unit that downloads twice counts twice, and one whose pass was followed
/// by a failed download still counts. It follows the engine (the search's finds, the downloads) and the
/// production recorder (the lines it could not write).
class LatestDownloads final : public operations::EngineObserver, public RecordListener {
 public:
  /// Where a channel's latest download stands.
  enum class Download { None, Running, Passed, Failed };

  /// A search begins: no unit is found yet, and no download seen before it counts.
  void SearchBegan();
  /// The search found a unit on the channel.
  void Found(int channel) { found_.at(channel) = true; }
  bool IsFound(int channel) const { return found_.at(channel); }
  /// The channel's latest download since the search began; a failed or timed-out one is Failed.
  Download Latest(int channel) const { return latest_.at(channel); }
  /// Why the production record line of the channel's latest download was not written ("cannot append to
  /// 'PATH': reason"); empty when it was, or while no download has ended.
  const std::string& RecordError(int channel) const { return recordErrors_.at(channel); }
  /// True when the search found at least one unit, and every found unit's latest download passed and is
  /// in the production record.
  bool EveryFoundUnitPassed() const;

  /// A download beginning on the channel clears its pass until the download ends.
  void OperationBegan(int channel, operations::OperationKind kind) override;
  /// A download that passed marks the channel; a download that failed or timed out clears it.
  void OperationEnded(int channel, const operations::OperationOutcome& outcome) override;
  void UnitFound(int channel) override { Found(channel); }

  // What the production recorder says of the line of each operation that ended.
  void RecordNotWritten(int channel, const std::string& error) override;
  void OperationEnded(int channel, const operations::OperationOutcome& outcome, const log::RecordEntry& entry) override;
  void OperationInterrupted(int channel, const log::RecordEntry& entry) override;

 private:
  std::array<bool, link::kChannelCount> found_{};
  std::array<Download, link::kChannelCount> latest_{};
  std::array<std::string, link::kChannelCount> recordErrors_{};
  // The recorder's word on the line it is writing, until it says which operation the line was of.
  std::array<std::string, link::kChannelCount> unwritten_{};
};

}  // namespace tamselgp::app
