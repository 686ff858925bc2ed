#pragma once

// The fault soak: a station on ten simulated units driven through a long seeded mix of the operator's
// commands while the units' faults change at random between steps, with the invariants checked after
// every step. The same driver runs the short form in the test suite and the long form in bench/.
//
// One step: the units get new faults (and now and then another chip), a command runs through the
// station core as the window runs it (the settings of its untouched controls, the data and ext program boxes
// ticked as the loads choose), then Timer1 ticks (in process, no real time; each tick is 30 ms of the
// units' time, which slowed units spend on their flash work) until every operation the command began has
// ended, and a few hundred more as the operator's pause. Then the checks:
//   - every operation ends within the longest step budget of the chip after its unit's last word, and a
//     passed Auto holds its channel no longer than the watchdog's hold;
//   - a channel reported passed after program, verify, auto, erase, blank check, download or read holds
//     exactly what the station meant (the unit's chip or download against the station's images);
//   - no operation passes while its unit spoilt it (refused a request, lost or damaged a reply, spoilt a
//     verification): the units' own tallies are the oracle;
//   - the information pane keeps at most 6,000 lines.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tamselgp::soak {

struct SoakOptions {
  std::uint32_t seed{1};
  long steps{300};
  std::string part{"R7F701401xxxx"};  // 256 KiB main, 64 KiB data and 32 KiB extended flash
  int maxPauseTicks{400};             // the operator's pause after a command, in Timer1 ticks
};

struct SoakFigures {
  long steps{0};
  long operations{0};
  long ticks{0};
  std::map<std::string, long> commands;
  std::map<std::string, long> faults;  // unit-steps with a fault of each kind
  /// By operation kind: passed, failed, timed out.
  std::map<std::string, std::array<long, 3>> outcomes;
  /// Failed operations whose unit spoilt nothing (noise, chunks, the chip's own state): figures, not faults.
  long failuresWithoutFault{0};
  /// Failed operations whose gauge was not red at the end of their step (a violation, except after a
  /// rescan, which resets the channels without a word).
  long failuresNotRed{0};
  long rescans{0};
  long messageBoxes{0};
  int longestEndTicks{0};      // the most ticks any step needed until its operations had ended
  int longestSilenceTicks{0};  // the most ticks an operation went on after its unit's last receive event
  std::size_t mostPaneLines{0};
  long violations{0};
  std::vector<std::string> violationTexts;  // the first ones
};

class FaultSoak {
 public:
  explicit FaultSoak(const SoakOptions& options);
  ~FaultSoak();
  FaultSoak(const FaultSoak&) = delete;
  FaultSoak& operator=(const FaultSoak&) = delete;

  /// One step: faults, command, ticks until every operation ended, the operator's pause, the checks.
  void Step();
  /// The remaining steps of the options.
  void Run();
  const SoakFigures& Figures() const;

 private:
  struct Rig;
  std::unique_ptr<Rig> rig_;
};

/// The figures as text: one line per command, fault and operation kind, then the totals and violations.
std::string FormatFigures(const SoakFigures& figures);

}  // namespace tamselgp::soak
