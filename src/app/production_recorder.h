#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/record_listener.h"
#include "image/image_sums.h"
#include "log/production_record.h"
#include "model/program_settings.h"
#include "operations/operations_engine.h"

namespace tamselgp::app {

/// The production record: one line for every unit operation that ended, appended to the record file, with
/// what the operation carried when it began (serial number, main image sum). An operation still running
/// when the program closes ends as interrupted, so the record never keeps silent about a chip left half
/// programmed. It follows the engine as an observer.
class ProductionRecorder final : public operations::EngineObserver {
 public:
  /// What an operation carries when it begins, read then because a later command may change it.
  struct Sources {
    const model::ProgramSettings& settings;
    const image::ImageSums& sums;
    /// Whether the main verify sum is a CRC-32 (else a 32-bit sum), as the sums were last computed.
    std::function<bool()> mainSumIsCrc;
  };
  ProductionRecorder(operations::OperationsEngine& engine, Sources sources);
  ~ProductionRecorder() override;
  ProductionRecorder(const ProductionRecorder&) = delete;
  ProductionRecorder& operator=(const ProductionRecorder&) = delete;

  /// Lines are appended to `file` from now on; nothing is written before.
  void UseFile(std::filesystem::path file) { file_ = std::move(file); }
  /// The record file; empty before start-up.
  const std::filesystem::path& File() const { return file_; }
  /// Who follows the record (a front-end, the download-only run's account), told in the order added.
  void AddListener(RecordListener& listener) { listeners_.push_back(&listener); }
  void RemoveListener(RecordListener& listener) { std::erase(listeners_, &listener); }
  /// Why the program closes, as the record and the pane give it for the operations the shutdown cuts
  /// short: "interrupted by SIGTERM" when a signal closes it; kClosedCause unless said.
  void SetCloseCause(std::string cause) { closeCause_ = std::move(cause); }
  static constexpr std::string_view kClosedCause = "interrupted by closing the program";
  /// The shutdown's end of the operations still running: "编程器 n : Operation <cause>!", a red gauge and an
  /// "interrupted" record line each.
  void InterruptRunningOperations();

  void OperationBegan(int channel, operations::OperationKind kind) override;
  void OperationEnded(int channel, const operations::OperationOutcome& outcome) override;

 private:
  struct OperationStart {
    std::optional<std::uint32_t> serialNumber;
    std::optional<std::uint32_t> mainSum;
    std::string mainSumKind;
  };
  /// The record line of the operation: what it carried when it began, and the port, unit and failure text
  /// the engine told with its outcome.
  log::RecordEntry EntryOf(int channel, operations::OperationKind kind, std::string_view outcome,
                           const operations::OperationOutcome& told) const;
  /// Appends the line; a line that cannot be written is said in the pane (once a run) and to the listeners.
  void Append(int channel, const log::RecordEntry& entry);

  operations::OperationsEngine& engine_;
  Sources sources_;
  std::filesystem::path file_;
  bool failureReported_{false};
  std::vector<RecordListener*> listeners_;
  std::string closeCause_{kClosedCause};
  std::array<OperationStart, link::kChannelCount> starts_;
  // The operation each channel runs, from its beginning to its outcome; and the channels whose operation
  // the shutdown ended as interrupted, whose later outcome is no second record line.
  std::array<std::optional<operations::OperationKind>, link::kChannelCount> running_;
  std::array<bool, link::kChannelCount> interruptedAtClose_{};
};

}  // namespace tamselgp::app
