#include "operations/step_budget.h"

#include <algorithm>
#include <limits>

namespace tamselgp::operations {
namespace {

constexpr std::uint8_t kEveryArea =
    link::kAreaProgramData | link::kAreaEraseExt | link::kAreaEraseData | link::kAreaProgramExt;

/// The flash work of a step: the KiB it covers, and how long a KiB takes.
struct FlashWork {
  std::uint32_t kib{0};
  std::uint32_t microsPerKiB{0};
};

std::uint32_t ExtKiB(const chip::ChipDescriptor& chip) {
  return chip.ExtFlashUnits * 256u / 1024u;  // the extended flash counts 256-byte units
}

std::uint32_t AllKiB(const chip::ChipDescriptor& chip) {
  return chip.MainFlashKB + ExtKiB(chip) + chip.DataFlashKB;
}

/// The main flash and the extended and data flash that `extBit` and `dataBit` of the area flags include.
std::uint32_t ChosenKiB(const chip::ChipDescriptor& chip, std::uint8_t areaFlags, std::uint8_t extBit,
                        std::uint8_t dataBit) {
  return chip.MainFlashKB + ((areaFlags & extBit) ? ExtKiB(chip) : 0) + ((areaFlags & dataBit) ? chip.DataFlashKB : 0u);
}

FlashWork WorkOf(link::PendingCode pending, const chip::ChipDescriptor& chip, std::uint8_t areaFlags) {
  using link::PendingCode;
  switch (pending) {
    case PendingCode::BlankCheck:
      return {AllKiB(chip), kBlankCheckMicrosPerKiB};
    case PendingCode::Erase:
      return {ChosenKiB(chip, areaFlags, link::kAreaEraseExt, link::kAreaEraseData), kEraseMicrosPerKiB};
    case PendingCode::Verify:
      return {ChosenKiB(chip, areaFlags, link::kAreaProgramExt, link::kAreaProgramData), kVerifyMicrosPerKiB};
    case PendingCode::ExtVerify:
      return {ExtKiB(chip), kVerifyMicrosPerKiB};
    case PendingCode::DataVerify:
      return {chip.DataFlashKB, kVerifyMicrosPerKiB};
    case PendingCode::ReadChecksum:
      return {AllKiB(chip), kVerifyMicrosPerKiB};
    default:
      return {};  // a block, or a step without flash work worth a budget of its own
  }
}

}  // namespace

std::uint16_t StepBudget(link::PendingCode pending, const chip::ChipDescriptor& chip,
                         const model::ProgramSettings& settings) {
  const FlashWork work = WorkOf(pending, chip, settings.AreaFlags);
  const std::uint64_t micros = std::uint64_t{work.kib} * work.microsPerKiB;
  const std::uint64_t ticks = kBaseBudgetTicks + (micros + kTickMicroseconds - 1) / kTickMicroseconds;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(ticks, std::numeric_limits<std::uint16_t>::max()));
}

std::uint16_t LongestStepBudget(const chip::ChipDescriptor& chip) {
  using link::PendingCode;
  model::ProgramSettings everyArea;
  everyArea.AreaFlags = kEveryArea;
  std::uint16_t longest = kBaseBudgetTicks;
  for (PendingCode pending : {PendingCode::BlankCheck, PendingCode::Erase, PendingCode::Verify, PendingCode::ExtVerify,
                              PendingCode::DataVerify, PendingCode::ReadChecksum}) {
    longest = std::max(longest, StepBudget(pending, chip, everyArea));
  }
  return longest;
}

}  // namespace tamselgp::operations
