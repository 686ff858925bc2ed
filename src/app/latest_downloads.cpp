#include "app/latest_downloads.h"

namespace tamselgp::app {

using operations::OperationKind;
using operations::OperationResult;

void LatestDownloads::SearchBegan() {
  // The unit found on a channel by the new search may not be the one that took the earlier download.
  found_.fill(false);
  latest_.fill(Download::None);
  for (std::string& error : recordErrors_) error.clear();
}

void LatestDownloads::OperationBegan(int channel, OperationKind kind) {
  if (kind != OperationKind::Download) return;
  latest_.at(channel) = Download::Running;
  recordErrors_.at(channel).clear();
}

void LatestDownloads::OperationEnded(int channel, const operations::OperationOutcome& outcome) {
  if (outcome.kind != OperationKind::Download) return;
  latest_.at(channel) = outcome.result == OperationResult::Passed ? Download::Passed : Download::Failed;
}

bool LatestDownloads::EveryFoundUnitPassed() const {
  bool anyFound = false;
  for (std::size_t channel = 0; channel < found_.size(); ++channel) {
    if (!found_[channel]) continue;
    if (latest_[channel] != Download::Passed || !recordErrors_[channel].empty()) return false;
    anyFound = true;
  }
  return anyFound;
}

void LatestDownloads::RecordNotWritten(int channel, const std::string& error) {
  unwritten_.at(channel) = error;
}

void LatestDownloads::OperationEnded(int channel, const operations::OperationOutcome& outcome,
                                     const log::RecordEntry& /*entry*/) {
  // Told right after RecordNotWritten, if at all: the line just written (or not) is this operation's.
  std::string error = std::move(unwritten_.at(channel));
  unwritten_.at(channel).clear();
  if (outcome.kind == OperationKind::Download) recordErrors_.at(channel) = std::move(error);
}

void LatestDownloads::OperationInterrupted(int channel, const log::RecordEntry& /*entry*/) {
  unwritten_.at(channel).clear();
}

}  // namespace tamselgp::app
