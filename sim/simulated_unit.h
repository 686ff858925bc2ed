#pragma once

// One simulated programmer unit: it decodes the station's requests with the station's own codec, checks
// their check words, performs them on its target chip (UnitOperations) and answers as a unit does, with
// the faults of its behaviour applied to its replies.
// No I/O: the bytes it writes are returned, one element per write, for a transport to deliver.

#include <chrono>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "sim/unit_behaviour.h"
#include "sim/unit_messages.h"
#include "sim/unit_operations.h"

namespace tamselgp::sim {

/// The identity texts the simulated units answer with.
inline constexpr std::string_view kUnitIdentity = "TamselGP8800 V2.07";
inline constexpr std::string_view kBootIdentity = "TamselBOOT V1.02";
/// The identity once a firmware upgrade has been finished.
inline constexpr std::string_view kUpgradedIdentity = "TamselGP8800 V2.08";
inline constexpr std::string_view kWrongIdentity = "TamselGP8700 V1.00";

struct UnitCounters {
  int framesReceived{0};
  int identifyRequests{0};
  int badCheckWords{0};  // requests whose check word did not match
  int malformedFrames{0};
  int chipsCompleted{0};
  int garbageFrames{0};      // damaged frames sent by the garbage-frame fault
  int spoiltCheckWords{0};   // replies sent with the check word the bad-check fault corrupted
  int duplicatedReplies{0};  // replies the duplicate-reply fault sent twice
};

class SimulatedUnit {
 public:
  explicit SimulatedUnit(UnitBehaviour behaviour = {}, std::uint32_t seed = 1);

  /// Bytes from the station, in chunks of any size. Returns what the unit writes back.
  std::vector<Bytes> Receive(std::span<const std::uint8_t> bytes);
  /// A chip completed on the unit's own: the progress notice it sends (nothing while silent).
  std::vector<Bytes> ChipCompleted();
  /// How long the flash work of what it received since the last call takes before its answers can go
  /// (the timing model: nothing unless the unit is slowed, `flash-time` or `slow=N`).
  std::chrono::microseconds TakeWorkTime() { return operations_.TakeWorkTime(); }

  /// The faults from now on, as a bench changes between operations: a hang-up counts the frames from now.
  /// The mode (boot), the chip and the download stay as they are.
  void SetBehaviour(const UnitBehaviour& behaviour);
  /// The line is plugged in again after a hang-up: the unit takes and answers frames again.
  void Replug();
  /// Another chip in the socket: blank, or with old content when `notBlank`.
  void InsertChip(bool notBlank) { operations_.InsertChip(notBlank); }

  /// The unit has answered an identify request.
  bool Identified() const { return identified_; }
  /// The unit has dropped its line (hang-up fault); it takes and sends nothing more.
  bool LineDropped() const { return dropped_; }
  const UnitBehaviour& Behaviour() const { return behaviour_; }
  const UnitCounters& Counters() const { return counters_; }
  /// The chip in its socket, the download it keeps.
  const UnitOperations& Operations() const { return operations_; }

 private:
  std::vector<Bytes> Answer(const Bytes& message, std::uint8_t decodeStatus);
  Bytes IdentifyReply() const;
  std::vector<Bytes> Send(Bytes message);
  void AppendNoise(Bytes& wire);
  void AppendGarbageFrame(Bytes& wire);

  UnitBehaviour behaviour_;
  std::mt19937 random_;
  Bytes input_;
  bool identified_{false};
  bool dropped_{false};
  int framesBeforeFaults_{0};  // frames received before the behaviour was last set
  UnitCounters counters_;
  UnitOperations operations_;
};

}  // namespace tamselgp::sim
