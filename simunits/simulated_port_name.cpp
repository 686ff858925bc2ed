#include "simunits/simulated_port_name.h"

namespace tamselgp::simunits {
namespace {

constexpr std::string_view kFaultKey = "fault=";

SimulatedPortSpec Refused(std::string text) {
  SimulatedPortSpec parsed;
  parsed.error = std::move(text);
  return parsed;
}

/// The unit number of "1" to "10", or 0.
int UnitNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 2 || digits.front() == '0') return 0;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= kSimulatedUnitCount ? number : 0;
}

/// The faults that need the real time of a pseudo-terminal: a unit in the station's process answers as soon
/// as its flash work is done, and reports no chips on its own.
bool ActsOnPseudoTerminalsOnly(std::string_view fault) {
  return fault.starts_with("delay=") || fault == "wire-rate" || fault.starts_with("chips-every=");
}

}  // namespace

bool IsSimulatedPortName(std::string_view name) {
  return name.starts_with(kSimulatedPortPrefix);
}

std::string SimulatedPortName(int unit) {
  return std::string(kSimulatedPortPrefix) + std::to_string(unit);
}

SimulatedPortSpec ReadSimulatedPortName(std::string_view name) {
  if (!IsSimulatedPortName(name)) return Refused("\"" + std::string(name) + "\" is no simulated unit's name");
  std::string_view rest = name.substr(kSimulatedPortPrefix.size());
  const std::size_t question = rest.find('?');
  const std::string_view number = rest.substr(0, question);
  SimulatedPortSpec parsed;
  parsed.unit = UnitNumber(number);
  if (parsed.unit == 0) {
    return Refused("no simulated unit is numbered \"" + std::string(number) +
                   "\": the units are sim:1 to sim:" + std::to_string(kSimulatedUnitCount));
  }
  if (question == std::string_view::npos) return parsed;
  rest.remove_prefix(question + 1);
  parsed.faults = std::string(rest);
  while (true) {
    const std::size_t amp = rest.find('&');
    const std::string_view item = rest.substr(0, amp);
    if (!item.starts_with(kFaultKey)) {
      return Refused("\"" + std::string(item) +
                     "\" is not a fault: a simulated unit takes \"?fault=NAME\", more joined by \"&\"");
    }
    const std::string_view fault = item.substr(kFaultKey.size());
    if (!sim::ApplyFault(fault, parsed.behaviour)) {
      return Refused("unknown fault \"" + std::string(fault) + "\" (the faults are those of tamselgp-sim)");
    }
    if (ActsOnPseudoTerminalsOnly(fault)) {
      return Refused("the fault \"" + std::string(fault) + "\" acts on the pseudo-terminals of tamselgp-sim only");
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return parsed;
}

}  // namespace tamselgp::simunits
