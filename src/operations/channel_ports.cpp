// The channels' serial ports: each port's events reach the engine's receive path, and a port is opened
// under one name for one channel only. A port that does not open, or goes away, is named in the channel's
// line at once, with the system's reason, so that its unit is not merely "not found" once the search has
// waited in vain, nor silently gone.

#include <algorithm>
#include <cctype>
#include <string_view>

#include "link/request_senders.h"
#include "operations/engine_core.h"

namespace tamselgp::operations {
namespace {

/// The port a name stands for, as far as its text tells: "/dev/ttyUSB0" and "ttyUSB0" are one port
/// (QSerialPort puts "/dev/" before a bare name), and so are "\\.\COM3", "COM3" and "com3" (Windows port
/// names ignore letter case). A simulated unit is one unit whatever faults follow its number ("sim:2" and
/// "sim:2?fault=silent"). Other names compare as they are written: Linux device names keep their case.
std::string PortKey(std::string_view name) {
  if (name.starts_with("sim:")) return std::string(name.substr(0, name.find('?')));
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

/// Binds one channel's port events to the engine's receive path of that channel.
class EngineCore::PortListener final : public platform::SerialPortListener {
 public:
  PortListener(EngineCore& engine, int channel) : engine_(engine), channel_(channel) {}
  void OnReceive(std::span<const std::uint8_t> bytes) override { engine_.OnReceive(channel_, bytes); }
  void OnReceiveError() override { engine_.OnReceiveError(channel_); }
  void OnHangUp(const std::string& reason) override {
    engine_.ChannelLine("Port " + Quoted(engine_.Channel(channel_).PortName) + " went away: " + reason, channel_);
    engine_.OnHangUp(channel_);
  }

 private:
  EngineCore& engine_;
  int channel_;
};

EngineCore::EngineCore(link::RequestSources& sources, image::MemoryImages& images, ChannelReporter& reporter)
    : channels_(std::make_unique<std::array<ChannelRecord, link::kChannelCount>>()),
      sources_(sources),
      images_(images),
      reporter_(reporter) {
  for (int i = 0; i < link::kChannelCount; ++i) Channel(i).Gauge = i;
}

EngineCore::~EngineCore() {
  // The ports outlive the engine: they must not call a listener that is gone.
  for (ChannelRecord& channel : *channels_) {
    if (channel.Port) channel.Port->SetListener(nullptr);
  }
}

void EngineCore::AttachPort(int channel, platform::SerialPort* port) {
  ChannelRecord& ch = Channel(channel);
  if (ch.Port) ch.Port->SetListener(nullptr);
  ch.Port = port;
  if (!portListeners_.at(channel)) portListeners_.at(channel) = std::make_unique<PortListener>(*this, channel);
  if (port) port->SetListener(portListeners_.at(channel).get());
}

bool EngineCore::OpenPort(int channel, const std::string& portName) {
  ChannelRecord& ch = Channel(channel);
  ch.PortName = portName;
  std::string& refusal = ch.PortRefusal;
  refusal.clear();
  const std::string key = PortKey(ch.PortName);
  // Two names can lead to one device (a link to it, a path with "." or ".."): the system tells.
  const std::string device = ch.Port->DeviceIdentity(ch.PortName);
  for (int earlier = 0; earlier < channel; ++earlier) {
    const std::string& earlierName = Channel(earlier).PortName;
    const bool sameName = PortKey(earlierName) == key;
    if (!sameName && (device.empty() || ch.Port->DeviceIdentity(earlierName) != device)) continue;
    // Two channels on one port would each take the other's replies: the first keeps it.
    refusal = "Port " + Quoted(ch.PortName) + " is listed for programmer " + std::to_string(earlier + 1) + " already" +
              (sameName ? "" : ", as " + Quoted(earlierName)) + ": not opened twice";
    ChannelLine(refusal, channel);
    return false;
  }
  ch.Port->SetName(ch.PortName);
  if (ch.Port->Open()) return true;
  const std::string reason = ch.Port->OpenError();
  refusal = "Port " + Quoted(ch.PortName) + " cannot be opened: " + reason;
  // On Linux a serial port belongs to the group "dialout"; a user outside it is refused by the system.
  if (reason.find("Permission denied") != std::string::npos) refusal += " (add the user to the dialout group)";
  ChannelLine(refusal, channel);
  return false;
}

void EngineCore::ClosePort(int channel) {
  link::CloseChannelPort(Channel(channel));
}

void EngineCore::NamePorts(const link::PortNames& names) {
  for (int channel = 0; channel < link::kChannelCount; ++channel) Channel(channel).PortName = names[channel];
}

void EngineCore::SendRestart(int channel) {
  link::SendRestart(Channel(channel));
}

void EngineCore::CloseAllPorts() {
  for (int channel = 0; channel < link::kChannelCount; ++channel) ClosePort(channel);
}

}  // namespace tamselgp::operations
