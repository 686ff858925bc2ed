// The account of each unit operation: what it carried when it began, and one production record line when
// it ended, which a front-end following the record hears as well.

#include "app/production_recorder.h"

#include <chrono>
#include <utility>

namespace tamselgp::app {
namespace {

using operations::OperationKind;

constexpr std::string_view kInterrupted = "interrupted";

/// Whether the operation sends (or checks against) the main image.
bool CarriesMainImage(OperationKind kind) {
  return kind == OperationKind::Download || kind == OperationKind::Auto || kind == OperationKind::Program ||
         kind == OperationKind::Verify;
}

}  // namespace

ProductionRecorder::ProductionRecorder(operations::OperationsEngine& engine, Sources sources)
    : engine_(engine), sources_(std::move(sources)) {
  engine_.Subscribe(*this);
}

ProductionRecorder::~ProductionRecorder() {
  engine_.Unsubscribe(*this);
}

void ProductionRecorder::OperationBegan(int channel, OperationKind kind) {
  const model::ProgramSettings& settings = sources_.settings;
  OperationStart start;
  if (kind == OperationKind::Download && (settings.SerialFlags & model::kSerialAddNumber) != 0) {
    // The download tells each unit its own first serial number, spaced by the step.
    start.serialNumber = settings.SerialNumber + static_cast<std::uint32_t>(channel) * settings.SerialStep;
  } else if ((kind == OperationKind::Auto || kind == OperationKind::Program) && settings.OnlineSerial) {
    start.serialNumber = settings.SerialNumber;  // stamped into the image by the command
  }
  if (CarriesMainImage(kind)) {
    start.mainSum = sources_.sums.MainVerifySum;
    start.mainSumKind = sources_.mainSumIsCrc() ? "crc32" : "sum32";
  }
  starts_.at(channel) = start;
  running_.at(channel) = kind;
  interruptedAtClose_.at(channel) = false;
}

log::RecordEntry ProductionRecorder::EntryOf(int channel, OperationKind kind, std::string_view outcome,
                                             const operations::OperationOutcome& told) const {
  const OperationStart& start = starts_.at(channel);
  log::RecordEntry entry;
  entry.time = log::IsoUtcTime(std::chrono::system_clock::now());
  entry.unit = channel + 1;
  entry.port = told.port;
  entry.identity = told.identity;
  entry.operation = operations::OperationKindName(kind);
  entry.serialNumber = start.serialNumber;
  entry.mainSum = start.mainSum;
  entry.mainSumKind = start.mainSumKind;
  entry.outcome = outcome;
  entry.error = told.failure;
  return entry;
}

void ProductionRecorder::Append(int channel, const log::RecordEntry& entry) {
  std::string error;
  if (file_.empty() || log::AppendRecord(file_, entry, &error)) return;
  if (!failureReported_) {
    // Production goes on without the record; the pane says so once, not for every unit.
    failureReported_ = true;
    engine_.PaneLine("The production record is not written: " + error + ".");
  }
  for (RecordListener* listener : listeners_) listener->RecordNotWritten(channel, error);
}

void ProductionRecorder::OperationEnded(int channel, const operations::OperationOutcome& outcome) {
  // The shutdown has recorded this operation as interrupted; what the engine says of it afterwards (a
  // watchdog that ran out before the program ended) adds no second line.
  if (interruptedAtClose_.at(channel)) return;
  running_.at(channel).reset();
  const log::RecordEntry entry =
      EntryOf(channel, outcome.kind, operations::OperationResultName(outcome.result), outcome);
  Append(channel, entry);
  for (RecordListener* listener : listeners_) listener->OperationEnded(channel, outcome, entry);
}

void ProductionRecorder::InterruptRunningOperations() {
  for (int channel = 0; channel < link::kChannelCount; ++channel) {
    const std::optional<OperationKind> kind = std::exchange(running_.at(channel), std::nullopt);
    if (!kind) continue;
    interruptedAtClose_.at(channel) = true;
    // Shown as a failure is: the unit's line and a red gauge, which the log keeps.
    const operations::OperationOutcome interrupted = engine_.InterruptOperation(channel, closeCause_);
    const log::RecordEntry entry = EntryOf(channel, *kind, kInterrupted, interrupted);
    Append(channel, entry);
    for (RecordListener* listener : listeners_) listener->OperationInterrupted(channel, entry);
  }
}

}  // namespace tamselgp::app
