#pragma once

// What a unit does with a request whose frame and check word were good: it performs the operation on its
// target chip or its download store and says what it sends back, a reply and, after a restart, the
// progress notices of the off-line pass it then runs on its own.

#include <chrono>
#include <optional>
#include <span>
#include <vector>

#include "sim/download_config.h"
#include "sim/flash_timing.h"
#include "sim/request_view.h"
#include "sim/target_chip.h"
#include "sim/unit_behaviour.h"
#include "sim/unit_firmware.h"
#include "sim/unit_messages.h"

namespace tamselgp::sim {

/// The images a download leaves in the unit, blank (0xFF) until blocks arrive.
struct DownloadedImages {
  Bytes main = Bytes(kChipMainSize, kErasedByte);
  Bytes data = Bytes(kChipDataSize, kErasedByte);
  Bytes ext = Bytes(kChipExtSize, kErasedByte);

  Bytes& Of(ChipArea area);
  const Bytes& Of(ChipArea area) const;
};

/// How often the unit's faults spoilt what it did: each count is an answer that a station must not take
/// as a success (a refusal, a reply never sent, a verification whose sum came out wrong).
struct FaultTally {
  int refusals{0};        // requests refused by the status fault
  int lostReplies{0};     // replies the lost-reply fault swallowed
  int spoiltVerifies{0};  // verifications that compared an area whose sum the verify-mismatch fault spoilt
  int cutReplies{0};      // replies whose data the bare-reply or short-reply fault left out
};

class UnitOperations {
 public:
  explicit UnitOperations(const UnitBehaviour& behaviour);

  /// The faults from now on; the mode (boot) and the chip stay as they are.
  void SetBehaviour(const UnitBehaviour& behaviour) { behaviour_ = behaviour; }
  /// Another chip in the socket: blank, or with old content when `notBlank`.
  void InsertChip(bool notBlank);
  const FaultTally& Faults() const { return faults_; }

  /// The messages the unit sends for one checked request, in order; none when the reply is lost.
  std::vector<Bytes> Answer(std::span<const std::uint8_t> message);
  /// The notice of a chip completed on the unit's own.
  Bytes CompletionNotice() const;
  /// How long the flash work of the requests answered since the last call takes (timing model; none when
  /// the unit is not slowed).
  std::chrono::microseconds TakeWorkTime();

  const TargetChip& Chip() const { return chip_; }
  const std::optional<DownloadConfig>& Settings() const { return settings_; }
  const DownloadedImages& Downloaded() const { return downloaded_; }
  /// The firmware received in upgrades.
  const UnitFirmware& Firmware() const { return firmware_; }
  /// In boot mode until a finishing request: the unit knows only the firmware requests.
  bool BootMode() const { return bootMode_; }
  /// A finishing request has been taken: the unit runs the firmware it received.
  bool Upgraded() const { return upgraded_; }

 private:
  struct Outcome {
    std::optional<UnitOp> op;  // nothing for a request the unit does not know
    Bytes reply;
  };
  template <typename Action>
  Outcome Guarded(UnitOp op, Action perform);
  /// The bare-reply and short-reply faults: the data of the operation's reply left out.
  void CutReply(Outcome& outcome);
  Outcome Perform(const RequestView& request);
  Outcome PerformChipCommand(const RequestView& request, const ParamView& param);
  /// 0xB7 and 0xBD; nothing for any other request.
  std::optional<Outcome> PerformFirmware(std::span<const std::uint8_t> message);
  Bytes DownloadBlock(const RequestView& request, ChipArea area);
  Bytes Program(const RequestView& request, ChipArea area);
  Bytes Read(const RequestView& request, ChipArea area);
  Bytes BlankCheck(const ParamView& param) const;
  Bytes Erase(const ParamView& param);
  Bytes VerifyAll(const ParamView& param) const;
  Bytes VerifyArea(const ParamView& param, ChipArea area) const;
  Bytes Checksums(const ParamView& param) const;
  /// The chip's sum of an area as a verification computes it (the verify-mismatch fault spoils it).
  std::uint32_t VerifySum(const ParamView& param, ChipArea area) const;
  std::uint8_t NoticeResult(std::uint8_t result) const;
  /// Counts a verification of `area` (when it is compared) that the verify-mismatch fault spoils.
  void TallyVerify(ChipArea area, bool compared);
  /// The verification of all areas compares the areas the station programs that the chip has.
  static bool Compared(const ParamView& param, ChipArea area);
  /// Adds the time of flash work over `bytes` at `microsPerKiB` (the timing model).
  void Spend(std::uint32_t microsPerKiB, std::size_t bytes);
  /// The bytes of the request's range of `area` that the chip has.
  std::size_t Covered(const ParamView& param, ChipArea area) const;
  std::size_t CoveredAll(const ParamView& param) const;
  /// The off-line pass a restart starts: blank check, erase, program, verify with the downloaded images.
  std::vector<Bytes> OfflinePass();
  std::uint8_t RunOfflinePass(const DownloadConfig& settings, std::vector<Bytes>& notices);

  UnitBehaviour behaviour_;
  TargetChip chip_;
  std::optional<DownloadConfig> settings_;
  DownloadedImages downloaded_;
  UnitFirmware firmware_;
  bool bootMode_{false};
  bool upgraded_{false};
  FaultTally faults_;
  std::chrono::microseconds work_{0};
};

}  // namespace tamselgp::sim
