#pragma once

// The starters and reply handlers of every operation family. A starter begins one step on one channel
// (pending code, gauge, line, first request); a handler judges one reply and sends the next block, starts
// the next step or ends the channel's operation. Each family lives in the file named after it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/protocol.h"
#include "link/reply_forms.h"
#include "operations/operations_engine.h"

namespace tamselgp::operations {

/// After the firmware's finishing request, the supervision ticks (about 2 s) in which the unit restarts
/// into its new firmware, answering nothing (a refusal may come). Then it is asked for its identity.
inline constexpr std::uint16_t kFirmwareFinishWait = 67;
/// How often, and how many ticks apart (about 1 s), the identity is asked for after the finishing request:
/// the upgrade is complete only when the unit answers as a unit running its firmware, within about 7 s.
inline constexpr std::uint8_t kFirmwareIdentifyRequests = 5;
inline constexpr std::uint16_t kFirmwareIdentifyWait = 33;

/// The gauge maximum of a step that the supervision timer advances (a single request, no blocks).
inline constexpr int kSingleStepValue = 500;

/// A reply is accepted with status 0 or 6.
constexpr bool Accepted(std::uint8_t status) {
  return link::IsAcceptedStatus(status);
}

/// The end of a step whose reply was not accepted: the status text, then a red gauge.
void FailStep(OperationsEngine& engine, std::uint8_t status, int channel);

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
std::optional<ReplyData> RequireReply(OperationsEngine& engine, int channel, std::size_t end);

// Download (download_operations.cpp).
void StartDownload(OperationsEngine& engine, int channel);
void StartMainDownload(OperationsEngine& engine, int channel);
void StartExtDownload(OperationsEngine& engine, int channel);
void StartDataFlashDownload(OperationsEngine& engine, int channel);
void OnDownloadConfigReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnMainBlockReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnExtBlockReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnDataFlashBlockReply(OperationsEngine& engine, std::uint8_t status, int channel);

// Blank check, erase, program, verify and the automatic sequence (chip_operations.cpp).
void StartAutoProgram(OperationsEngine& engine, int channel);
void StartBlankCheck(OperationsEngine& engine, int channel);
void StartErase(OperationsEngine& engine, int channel);
void StartProgramMain(OperationsEngine& engine, int channel);
void StartProgramExt(OperationsEngine& engine, int channel);
void StartProgramDataFlash(OperationsEngine& engine, int channel);
void StartVerify(OperationsEngine& engine, int channel);
void StartExtVerify(OperationsEngine& engine, int channel);
void StartDataVerify(OperationsEngine& engine, int channel);
void OnBlankCheckReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnEraseReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnProgramMainReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnProgramExtReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnProgramDataFlashReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnVerifyReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnExtVerifyReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnDataVerifyReply(OperationsEngine& engine, std::uint8_t status, int channel);

// Reads of the three areas into their images (read_operations.cpp).
void StartReadMain(OperationsEngine& engine, int channel);
void StartReadExt(OperationsEngine& engine, int channel);
void StartReadDataFlash(OperationsEngine& engine, int channel);
void OnReadMainReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnReadExtReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnReadDataFlashReply(OperationsEngine& engine, std::uint8_t status, int channel);

// The chip's checksums (checksum_operations.cpp).
void StartReadChecksum(OperationsEngine& engine, int channel);
void OnReadChecksumReply(OperationsEngine& engine, std::uint8_t status, int channel);

// Option and configuration transfer (option_operations.cpp).
void StartOptionWrite(OperationsEngine& engine, int channel);
void StartOptionRead(OperationsEngine& engine, int channel);
void OnOptionWriteReply(OperationsEngine& engine, std::uint8_t status, int channel);
void OnOptionReadReply(OperationsEngine& engine, std::uint8_t status, int channel);

// The programmer firmware upgrade (firmware_operations.cpp).
/// Starts sending the firmware to the channel's unit; does nothing, and returns false, unless the engine
/// holds a firmware that is ready.
bool StartFirmwareUpgrade(OperationsEngine& engine, int channel);
/// A block the unit refuses ends the upgrade as failed; an accepted one sends the next block, and after the
/// last one the finishing request.
void OnFirmwareBlockReply(OperationsEngine& engine, std::uint8_t status, int channel);
/// A reply after the finishing request: a refusal fails the upgrade (the unit stays in boot mode); the
/// identity of a unit running its firmware completes it; the boot-mode identity fails it.
void OnFirmwareFinishReply(OperationsEngine& engine, std::uint8_t status, int channel);
/// The wait after the finishing request has run out without a word: the unit is asked for its identity
/// again, until the requests are spent; then the upgrade fails.
void AwaitNewFirmware(OperationsEngine& engine, int channel);

}  // namespace tamselgp::operations
