#pragma once

// How one simulated programmer unit behaves: its mode and the faults injected into its line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/target_chip.h"

namespace tamselgp::sim {

/// The operations a unit performs, as faults name them.
enum class UnitOp : std::uint8_t {
  Download,        // 0x53 download configuration
  DownloadBlock,   // 0x55 and 0x5A data blocks
  Restart,         // 0x8A
  OfflinePass,     // the pass a restart runs on the unit's own
  BlankCheck,      // 0x93/0x0005
  Erase,           // 0x93/0x0003
  Program,         // 0x95, 0x96, 0x99
  Verify,          // 0x93/0x0033
  VerifyArea,      // 0x93/0x0533 and 0x0333
  Read,            // 0x9B, 0x9C, 0x9D
  Checksums,       // 0x93/0x0063
  OptionWrite,     // 0x93/0x0035
  OptionRead,      // 0x93/0x0055
  FirmwareBlock,   // 0xB7
  FirmwareFinish,  // 0xBD
};

/// The fault name of an operation ("download", "blank-check", ...), and back.
std::string_view UnitOpName(UnitOp op);
std::optional<UnitOp> UnitOpNamed(std::string_view name);

struct UnitBehaviour {
  bool boot{false};                // waits for firmware: identify reply with 'W','M' and a boot identity, and
                                   // only firmware requests are known until the upgrade is finished
  bool wrongIdentity{false};       // answers with an identity the station does not accept
  bool silent{false};              // receives everything, answers nothing
  bool noise{false};               // line noise (any bytes, 0xC0 among them) before every reply frame
  bool garbageFrame{false};        // a damaged frame (too short, or with a bad escape) before every reply frame
  bool chunked{false};             // every reply written in random chunks
  bool badCheckWord{false};        // every reply's check word corrupted
  int hangUpAfterFrames{0};        // drops its line after answering this many frames; 0: never
  int replyDelayMs{0};             // waits this long before answering (pseudo-terminals only)
  bool wireRate{false};            // paces its bytes at 1,000,000 baud, 11 bits a byte (pseudo-terminals only)
  int chipEveryMs{0};              // once identified, reports a completed chip this often; 0: never
  std::optional<UnitOp> statusOp;  // this operation is refused with `statusCode` and not performed
  std::uint8_t statusCode{0};
  std::optional<UnitOp> lostReplyOp;       // this operation is performed, its reply never sent
  bool notBlank{false};                    // the chip in the socket starts with old content
  std::optional<ChipArea> verifyMismatch;  // the chip's sum of this area comes out wrong in every verification
  bool noticeFail{false};                  // every progress notice carries a failed result
  std::optional<UnitOp> bareReplyOp;       // this operation is performed and answered with a bare acknowledge
                                           // (status 0x06), the data its reply carries left out
  std::optional<UnitOp> shortReplyOp;      // this operation's reply loses the second half of its payload while its
                                           // length field still counts it
  bool duplicateReplies{false};            // every reply is sent twice, back to back in one write
  int slowFactor{0};  // 0: flash work takes no time; N: N times the typical times of the timing model
};

/// Applies one fault given as "NAME" or "NAME=VALUE" (boot, wrong-identity, silent, noise, garbage-frame,
/// chunked, bad-check, hangup-after=K, delay=MS, wire-rate, chips-every=MS, status=OP:CODE, not-blank,
/// verify-mismatch=AREA, lost-reply=OP, notice-fail, bare-reply=OP, short-reply=OP, duplicate-reply, flash-time,
/// slow=N). False for an unknown name or value.
bool ApplyFault(std::string_view fault, UnitBehaviour& behaviour);

/// Applies a command-line fault "UNIT:FAULT" to units numbered 1 to N ("all" for every unit).
/// Returns an error text, or nothing when it was applied.
std::optional<std::string> ApplyUnitFault(std::string_view unitFault, std::vector<UnitBehaviour>& units);

}  // namespace tamselgp::sim
