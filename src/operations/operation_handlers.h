#pragma once

// The reply handlers of every operation family, and the starters of the steps that follow a command's first
// one; internal to src/operations (the commands' starters are in operation_starters.h). A starter begins one
// step on one channel (pending code, gauge, line, first request); a handler judges one reply and sends the
// next block, starts the next step or ends the channel's operation. Each family lives in the file named
// after it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/protocol.h"
#include "link/reply_forms.h"
#include "operations/engine_core.h"
#include "operations/operation_starters.h"

namespace tamselgp::operations {

/// The gauge maximum of a step that the supervision timer advances (a single request, no blocks).
inline constexpr int kSingleStepValue = 500;

/// A reply is accepted with status 0 or 6.
constexpr bool Accepted(std::uint8_t status) {
  return link::IsAcceptedStatus(status);
}

/// The end of a step whose reply was not accepted: the status text, then a red gauge.
void FailStep(EngineCore& engine, std::uint8_t status, int channel);

/// The data of one reply (its header and payload, without the check word), as far as a handler has made
/// sure it reaches: read only below the end that `RequireReply` checked.
class ReplyData {
 public:
  explicit ReplyData(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t Byte(std::size_t offset) const;
  /// The little-endian 32-bit value at `offset`.
  std::uint32_t Word32(std::size_t offset) const;

 private:
  std::span<const std::uint8_t> bytes_;
};

/// The channel's reply when its data reach offset `end` (exclusive). A shorter reply fails the step with
/// "Reply too short: ..." and yields nothing: no handler judges a chip on bytes the unit did not send.
std::optional<ReplyData> RequireReply(EngineCore& engine, int channel, std::size_t end);

// Download (download_operations.cpp).
void StartMainDownload(EngineCore& engine, int channel);
void StartExtDownload(EngineCore& engine, int channel);
void StartDataFlashDownload(EngineCore& engine, int channel);
void OnDownloadConfigReply(EngineCore& engine, std::uint8_t status, int channel);
void OnMainBlockReply(EngineCore& engine, std::uint8_t status, int channel);
void OnExtBlockReply(EngineCore& engine, std::uint8_t status, int channel);
void OnDataFlashBlockReply(EngineCore& engine, std::uint8_t status, int channel);

// Blank check, erase, program, verify and the automatic sequence (chip_operations.cpp).
void OnBlankCheckReply(EngineCore& engine, std::uint8_t status, int channel);
void OnEraseReply(EngineCore& engine, std::uint8_t status, int channel);
void OnProgramMainReply(EngineCore& engine, std::uint8_t status, int channel);
void OnProgramExtReply(EngineCore& engine, std::uint8_t status, int channel);
void OnProgramDataFlashReply(EngineCore& engine, std::uint8_t status, int channel);
void OnVerifyReply(EngineCore& engine, std::uint8_t status, int channel);
void OnExtVerifyReply(EngineCore& engine, std::uint8_t status, int channel);
void OnDataVerifyReply(EngineCore& engine, std::uint8_t status, int channel);

// Reads of the three areas into their images (read_operations.cpp).
void OnReadMainReply(EngineCore& engine, std::uint8_t status, int channel);
void OnReadExtReply(EngineCore& engine, std::uint8_t status, int channel);
void OnReadDataFlashReply(EngineCore& engine, std::uint8_t status, int channel);

// The chip's checksums (checksum_operations.cpp).
void OnReadChecksumReply(EngineCore& engine, std::uint8_t status, int channel);

// Option and configuration transfer (option_operations.cpp).
void OnOptionWriteReply(EngineCore& engine, std::uint8_t status, int channel);
void OnOptionReadReply(EngineCore& engine, std::uint8_t status, int channel);

// The programmer firmware upgrade (firmware_operations.cpp).
/// Starts sending the firmware to the channel's unit; does nothing, and returns false, unless the engine
/// holds a firmware that is ready.
bool StartFirmwareUpgrade(EngineCore& engine, int channel);
/// A block the unit refuses ends the upgrade as failed; an accepted one sends the next block, and after the
/// last one the finishing request.
void OnFirmwareBlockReply(EngineCore& engine, std::uint8_t status, int channel);
/// A reply after the finishing request: a refusal fails the upgrade (the unit stays in boot mode); the
/// identity of a unit running its firmware completes it; the boot-mode identity fails it.
void OnFirmwareFinishReply(EngineCore& engine, std::uint8_t status, int channel);
/// The wait after the finishing request has run out without a word: the unit is asked for its identity
/// again, until the requests are spent; then the upgrade fails.
void AwaitNewFirmware(EngineCore& engine, int channel);

}  // namespace tamselgp::operations
