#pragma once

// How one simulated programmer unit behaves: its mode and the faults injected into its line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamselgp::sim {

struct UnitBehaviour {
  bool boot{false};           // waits for firmware: identify reply with 'W','M' and a boot identity
  bool wrongIdentity{false};  // answers with an identity the station does not accept
  bool silent{false};         // receives everything, answers nothing
  bool noise{false};          // line noise (any bytes, 0xC0 among them) before every reply frame
  bool garbageFrame{false};   // a damaged frame (too short, or with a bad escape) before every reply frame
  bool chunked{false};        // every reply written in random chunks
  bool badCheckWord{false};   // every reply's check word corrupted
  int hangUpAfterFrames{0};   // drops its line after answering this many frames; 0: never
  int replyDelayMs{0};        // waits this long before answering (pseudo-terminals only)
  bool wireRate{false};       // paces its bytes at 1,000,000 baud, 11 bits a byte (pseudo-terminals only)
  int chipEveryMs{0};         // once identified, reports a completed chip this often; 0: never
};

/// Applies one fault given as "NAME" or "NAME=VALUE" (boot, wrong-identity, silent, noise, garbage-frame,
/// chunked, bad-check, hangup-after=K, delay=MS, wire-rate, chips-every=MS). False for an unknown name or value.
bool ApplyFault(std::string_view fault, UnitBehaviour& behaviour);

/// Applies a command-line fault "UNIT:FAULT" to units numbered 1 to N ("all" for every unit).
/// Returns an error text, or nothing when it was applied.
std::optional<std::string> ApplyUnitFault(std::string_view unitFault, std::vector<UnitBehaviour>& units);

}  // namespace tamselgp::sim
