#pragma once

// How long the station waits for a unit's answer to one step of an operation: the step's budget, the load
// of the channel's reply watchdog while the step runs (docs/station.md, "Step budgets").
//
// A budget is a fixed part, for what every step costs a unit whatever the chip (power, the programming
// interface, the request and the reply on the line), plus the flash work of the step: the KiB of the areas
// it covers times a per-KiB figure. The figures are about five times the typical times of RH850 and RA
// flash (the simulator's timing model, docs/simulator.md), for slower parts, lower clock settings and the
// data sheets' maximum times. Block transfers (download, program, read) are budgeted per block: the fixed
// part alone, which a 4 KiB block takes a small fraction of even at the worst figures.

#include <cstdint>

#include "chip/chip_descriptor.h"
#include "link/programmer_channel.h"
#include "link/protocol.h"
#include "model/program_settings.h"

namespace tamselgp::operations {

/// One supervision tick, in microseconds: the watchdog counts down once a tick.
inline constexpr std::uint32_t kTickMicroseconds = 30'000;
/// The fixed part of every budget, in ticks (15 s); a block transfer's budget per block.
inline constexpr std::uint16_t kBaseBudgetTicks = link::kWatchdogOnStart;

// The flash work of a step, in microseconds per KiB of the areas it covers.
inline constexpr std::uint32_t kBlankCheckMicrosPerKiB = 5'000;  // 5 s a MiB
inline constexpr std::uint32_t kEraseMicrosPerKiB = 30'000;      // 30 s a MiB, about 1 s a 32 KiB block
inline constexpr std::uint32_t kVerifyMicrosPerKiB = 20'000;     // 20 s a MiB: verifications and checksums

/// After the firmware's finishing request, the supervision ticks (about 2 s) in which the unit restarts
/// into its new firmware, answering nothing (a refusal may come). Then it is asked for its identity.
inline constexpr std::uint16_t kFirmwareFinishWait = 67;
/// How often, and how many ticks apart (about 1 s), the identity is asked for after the finishing request:
/// the upgrade is complete only when the unit answers as a unit running its firmware, within about 7 s.
inline constexpr std::uint8_t kFirmwareIdentifyRequests = 5;
inline constexpr std::uint16_t kFirmwareIdentifyWait = 33;

/// The budget of the step that `pending` awaits, for the chip and the settings its request carries, in
/// ticks: a blank check covers every area of the chip; an erase the main flash and the extended and data
/// flash whose erase boxes are ticked; the verification of all areas the main flash and the areas whose
/// program boxes are ticked; a single-area verification its area; the checksums every area. Other steps
/// (a block, the download configuration, the option transfer, the firmware upgrade) get the fixed part.
/// Never more than the 16-bit watchdog holds.
std::uint16_t StepBudget(link::PendingCode pending, const chip::ChipDescriptor& chip,
                         const model::ProgramSettings& settings);

/// The longest budget any step can have on the chip, whatever the settings (every area included).
std::uint16_t LongestStepBudget(const chip::ChipDescriptor& chip);

}  // namespace tamselgp::operations
