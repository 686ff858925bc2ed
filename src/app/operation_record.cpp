// The account of each unit operation: what it carried when it began, and one production record line when
// it ended, which a front-end following the run hears as well; a download's outcome also settles whether
// the channel's latest download passed. An operation still running when the program closes ends as
// interrupted, so the record never keeps silent about a chip left half programmed.

#include "app/station.h"

namespace tamselgp::app {
namespace {

using operations::OperationKind;

constexpr std::uint8_t kAddSerialNumber = 0x01;  // SerialFlags bit 0: the units number the chips
constexpr std::string_view kInterrupted = "interrupted";

/// Whether the operation sends (or checks against) the main image.
bool CarriesMainImage(OperationKind kind) {
  return kind == OperationKind::Download || kind == OperationKind::Auto || kind == OperationKind::Program ||
         kind == OperationKind::Verify;
}

}  // namespace

void Station::OnOperationBegan(int channel, OperationKind kind) {
  OperationStart start;
  if (kind == OperationKind::Download && (Settings.SerialFlags & kAddSerialNumber) != 0) {
    // The download tells each unit its own first serial number, spaced by the step.
    start.serialNumber = Settings.SerialNumber + static_cast<std::uint32_t>(channel) * Settings.SerialStep;
  } else if ((kind == OperationKind::Auto || kind == OperationKind::Program) && Settings.OnlineSerial) {
    start.serialNumber = Settings.SerialNumber;  // stamped into the image by the command
  }
  if (CarriesMainImage(kind)) {
    start.mainSum = Sums.MainVerifySum;
    start.mainSumKind = workspace_.MainSumIsCrc() ? "crc32" : "sum32";
  }
  operationStarts_.at(channel) = start;
  runningOperation_.at(channel) = kind;
  interruptedAtClose_.at(channel) = false;
  latestDownloads_.OperationBegan(channel, kind);
  if (operationListener_ != nullptr) operationListener_->OperationBegan(channel, kind);
}

log::RecordEntry Station::RecordEntryOf(int channel, OperationKind kind, std::string_view outcome,
                                        std::string error) const {
  const OperationStart& start = operationStarts_.at(channel);
  log::RecordEntry entry;
  entry.time = log::IsoUtcTime(std::chrono::system_clock::now());
  entry.unit = channel + 1;
  entry.port = channels_->at(channel).PortName;
  entry.identity = unitIdentity_.at(channel);
  entry.operation = operations::OperationKindName(kind);
  entry.serialNumber = start.serialNumber;
  entry.mainSum = start.mainSum;
  entry.mainSumKind = start.mainSumKind;
  entry.outcome = outcome;
  entry.error = std::move(error);
  return entry;
}

void Station::AppendToRecord(int channel, const log::RecordEntry& entry) {
  std::string error;
  if (recordFile_.empty() || log::AppendRecord(recordFile_, entry, &error)) return;
  if (!recordFailureReported_) {
    // Production goes on without the record; the pane says so once, not for every unit.
    recordFailureReported_ = true;
    AppendInfo("The production record is not written: " + error + ".");
  }
  if (operationListener_ != nullptr) operationListener_->RecordNotWritten(channel, error);
}

void Station::OnOperationEnded(int channel, const operations::OperationOutcome& outcome) {
  latestDownloads_.OperationEnded(channel, outcome);
  // The shutdown has recorded this operation as interrupted; what the engine says of it afterwards (a
  // watchdog that ran out before the program ended) adds no second line.
  if (interruptedAtClose_.at(channel)) return;
  runningOperation_.at(channel).reset();
  const log::RecordEntry entry =
      RecordEntryOf(channel, outcome.kind, operations::OperationResultName(outcome.result), outcome.failure);
  AppendToRecord(channel, entry);
  if (operationListener_ != nullptr) operationListener_->OperationEnded(channel, outcome, entry);
}

void Station::InterruptRunningOperations() {
  for (int channel = 0; channel < link::kChannelCount; ++channel) {
    const std::optional<OperationKind> kind = std::exchange(runningOperation_.at(channel), std::nullopt);
    if (!kind) continue;
    interruptedAtClose_.at(channel) = true;
    // Shown as a failure is: the unit's line and a red gauge, which the log keeps.
    engine_.ChannelLine("Operation " + closeCause_ + "!", channel);
    engine_.ShowEnded(Channel(channel).Gauge, true);
    const log::RecordEntry entry = RecordEntryOf(channel, *kind, kInterrupted, closeCause_);
    AppendToRecord(channel, entry);
    if (operationListener_ != nullptr) operationListener_->OperationInterrupted(channel, entry);
  }
}

}  // namespace tamselgp::app
