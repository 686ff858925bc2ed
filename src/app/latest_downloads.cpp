#include "app/latest_downloads.h"

namespace tamselgp::app {

using operations::OperationKind;
using operations::OperationResult;

void LatestDownloads::SearchBegan() {
  // The unit found on a channel by the new search may not be the one that took the earlier download.
  found_.fill(false);
  passed_.fill(false);
}

void LatestDownloads::OperationBegan(int channel, OperationKind kind) {
  if (kind == OperationKind::Download) passed_.at(channel) = false;
}

void LatestDownloads::OperationEnded(int channel, const operations::OperationOutcome& outcome) {
  if (outcome.kind == OperationKind::Download) passed_.at(channel) = outcome.result == OperationResult::Passed;
}

bool LatestDownloads::EveryFoundUnitPassed() const {
  bool anyFound = false;
  for (std::size_t channel = 0; channel < found_.size(); ++channel) {
    if (!found_[channel]) continue;
    if (!passed_[channel]) return false;
    anyFound = true;
  }
  return anyFound;
}

}  // namespace tamselgp::app
