#pragma once

// Simulated units on pseudo-terminals: each unit owns a pty whose slave path a station opens as its serial
// port. One thread serves all of them with ppoll(); delays and wire-rate pacing are scheduled per unit.

#include <time.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sim/line_pacing.h"
#include "sim/simulated_unit.h"

namespace tamselgp::sim {

class PtyServer {
 public:
  PtyServer() = default;
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;
  ~PtyServer();

  /// Opens one pseudo-terminal per unit (raw mode). Returns an error text, or an empty one.
  std::string Open(const std::vector<UnitBehaviour>& behaviours, std::uint32_t seed);
  /// The slave paths, in unit order.
  std::vector<std::string> Paths() const;
  /// The units, in order (unit 1 first).
  std::vector<const SimulatedUnit*> Units() const;
  /// Serves until a byte arrives on `stopFd` (the signal handler's pipe).
  void Serve(int stopFd);

 private:
  using Clock = std::chrono::steady_clock;
  struct Write {
    Clock::time_point due;
    Bytes bytes;
  };
  struct Unit {
    int number{0};
    int master{-1};
    int slave{-1};  // held open so the line stays up while no station has it open
    std::string path;
    std::unique_ptr<SimulatedUnit> logic;
    std::deque<Write> pending;
    LinePacing line;                // with the wire-rate fault
    Clock::time_point busyUntil{};  // when the flash work of its last request is done (timing model)
    Clock::time_point nextChip{};
    bool lastAnswerQueued{false};  // the station's side has been seen holding the last answer
    Clock::time_point dropDeadline{};
    bool dropped{false};
  };

  /// Reads what the station wrote to the unit, which was there at `woke`, and schedules the answers.
  void ReadFrom(Unit& unit, Clock::time_point woke);
  void Schedule(Unit& unit, std::vector<Bytes> writes, Clock::time_point start);
  void Flush(Unit& unit);
  void DropLine(Unit& unit);
  bool LastAnswerTaken(Unit& unit);
  void ReportChips(Unit& unit);
  /// How long to wait for the next timed event: a write falling due, a chip report, a line to drop.
  timespec PollTimeout(Clock::time_point now) const;

  std::vector<Unit> units_;
};

}  // namespace tamselgp::sim
