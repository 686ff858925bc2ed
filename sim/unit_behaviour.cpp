#include "sim/unit_behaviour.h"

#include <charconv>

namespace tamselgp::sim {
namespace {

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

bool ApplyFault(std::string_view fault, UnitBehaviour& behaviour) {
  const auto equals = fault.find('=');
  const std::string_view name = fault.substr(0, equals);
  if (equals == std::string_view::npos) {
    if (name == "boot") return behaviour.boot = true;
    if (name == "wrong-identity") return behaviour.wrongIdentity = true;
    if (name == "silent") return behaviour.silent = true;
    if (name == "noise") return behaviour.noise = true;
    if (name == "garbage-frame") return behaviour.garbageFrame = true;
    if (name == "chunked") return behaviour.chunked = true;
    if (name == "bad-check") return behaviour.badCheckWord = true;
    if (name == "wire-rate") return behaviour.wireRate = true;
    return false;
  }
  const std::optional<int> value = Number(fault.substr(equals + 1));
  if (!value) return false;
  if (name == "hangup-after" && *value > 0)
    behaviour.hangUpAfterFrames = *value;
  else if (name == "delay")
    behaviour.replyDelayMs = *value;
  else if (name == "chips-every" && *value > 0)
    behaviour.chipEveryMs = *value;
  else
    return false;
  return true;
}

std::optional<std::string> ApplyUnitFault(std::string_view unitFault, std::vector<UnitBehaviour>& units) {
  const auto colon = unitFault.find(':');
  if (colon == std::string_view::npos) return "a fault is UNIT:NAME[=VALUE]: " + std::string(unitFault);
  const std::string_view unit = unitFault.substr(0, colon);
  const std::string_view fault = unitFault.substr(colon + 1);
  std::size_t first = 0;
  std::size_t last = units.size();
  if (unit != "all") {
    const std::optional<int> number = Number(unit);
    if (!number || *number < 1 || static_cast<std::size_t>(*number) > units.size()) {
      return "no unit " + std::string(unit);
    }
    first = static_cast<std::size_t>(*number - 1);
    last = first + 1;
  }
  for (std::size_t i = first; i < last; ++i) {
    if (!ApplyFault(fault, units[i])) return "unknown fault " + std::string(fault);
  }
  return std::nullopt;
}

}  // namespace tamselgp::sim
