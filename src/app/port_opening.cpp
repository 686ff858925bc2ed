// Opening the channels' ports for a search or the off-line start. A port that does not open is named in the
// pane at once, with the system's reason, so that its unit is not merely "not found" once the search has
// waited in vain.

#include <algorithm>
#include <cctype>
#include <string_view>

#include "app/station.h"

namespace tamselgp::app {
namespace {

/// The device a port name stands for, as far as its text tells: "/dev/ttyUSB0" and "ttyUSB0" are one port
/// (QSerialPort puts "/dev/" before a bare name), and so are "\\.\COM3", "COM3" and "com3" (Windows port
/// names ignore letter case). Other names compare as they are written: Linux device names keep their case.
std::string PortKey(std::string_view name) {
  for (const std::string_view prefix : {std::string_view("/dev/"), std::string_view("\\\\.\\")}) {
    if (name.starts_with(prefix)) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  std::string key(name);
  const auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  if (key.size() > 3 && upper(key[0]) == 'C' && upper(key[1]) == 'O' && upper(key[2]) == 'M') {
    std::transform(key.begin(), key.end(), key.begin(), upper);
  }
  return key;
}

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

}  // namespace

bool Station::OpenChannelPort(int channel) {
  link::ProgrammerChannel& ch = Channel(channel);
  std::string& refusal = portRefusals_.at(channel);
  refusal.clear();
  const std::string key = PortKey(ch.PortName);
  for (int earlier = 0; earlier < channel; ++earlier) {
    if (PortKey(Channel(earlier).PortName) != key) continue;
    // Two channels on one port would each take the other's replies: the first keeps it.
    refusal = "Port " + Quoted(ch.PortName) + " is listed for programmer " + std::to_string(earlier + 1) +
              " already: not opened twice";
    engine_.ChannelLine(refusal, channel);
    return false;
  }
  ch.Port->SetName(ch.PortName);
  if (ch.Port->Open()) return true;
  refusal = "Port " + Quoted(ch.PortName) + " cannot be opened: " + ch.Port->OpenError();
  engine_.ChannelLine(refusal, channel);
  return false;
}

}  // namespace tamselgp::app
