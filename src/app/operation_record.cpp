// The account of each unit operation: what it carried when it began, and one production record line when
// it ended, which a front-end following the run hears as well; a download's outcome also settles whether
// the channel's latest download passed.

#include "app/station.h"

namespace tamselgp::app {
namespace {

using operations::OperationKind;

constexpr std::uint8_t kAddSerialNumber = 0x01;  // SerialFlags bit 0: the units number the chips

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
    start.mainSumKind = mainSumIsCrc_ ? "crc32" : "sum32";
  }
  operationStarts_.at(channel) = start;
  latestDownloads_.OperationBegan(channel, kind);
  if (operationListener_ != nullptr) operationListener_->OperationBegan(channel, kind);
}

log::RecordEntry Station::RecordEntryOf(int channel, const operations::OperationOutcome& outcome) const {
  const OperationStart& start = operationStarts_.at(channel);
  log::RecordEntry entry;
  entry.time = log::IsoUtcTime(std::chrono::system_clock::now());
  entry.unit = channel + 1;
  entry.port = channels_->at(channel).PortName;
  entry.identity = unitIdentity_.at(channel);
  entry.operation = operations::OperationKindName(outcome.kind);
  entry.serialNumber = start.serialNumber;
  entry.mainSum = start.mainSum;
  entry.mainSumKind = start.mainSumKind;
  entry.outcome = operations::OperationResultName(outcome.result);
  entry.error = outcome.failure;
  return entry;
}

void Station::OnOperationEnded(int channel, const operations::OperationOutcome& outcome) {
  latestDownloads_.OperationEnded(channel, outcome);
  const log::RecordEntry entry = RecordEntryOf(channel, outcome);
  std::string error;
  if (!recordFile_.empty() && !log::AppendRecord(recordFile_, entry, &error) && !recordFailureReported_) {
    // Production goes on without the record; the pane says so once, not for every unit.
    recordFailureReported_ = true;
    AppendInfo("The production record is not written: " + error + ".");
  }
  if (operationListener_ != nullptr) operationListener_->OperationEnded(channel, outcome, entry);
}

}  // namespace tamselgp::app
