#pragma once

#include <string>
#include <vector>

#include "operations/operation_starters.h"
#include "support/link_frames.h"
#include "support/station_fixture.h"

namespace tamselgp::testing {

/// A started station whose ports are fakes named in "ConfigKvd.ini"; feeds bytes and reads lines.
class LinkFixture : public StationFixture {
 protected:
  /// Writes a settings file with `count` units on ports COM3, COM4, ... and the firmware file (empty: a
  /// file that is no firmware), and starts the station.
  void StartWithUnits(int count, const std::string& firmware = "") {
    std::string file = "TamselGP\n[Connection]\nTOTDEV=" + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) file += "DEV" + std::to_string(i + 1) + "=COM" + std::to_string(i + 3) + "\n";
    appDir.Write("ConfigKvd.ini", file);
    workDir.Write("Kelvane.FWR", firmware);
    Start();
  }

  /// Starts, scans and identifies the first `count` channels with the expected identity.
  void StartIdentified(int count) {
    StartWithUnits(count);
    station->Core().SearchTick();
    for (int i = 0; i < count; ++i) Feed(i, Frame(IdentifyReply("TamselGP8800")));
  }

  void Feed(int channel, const Bytes& bytes) { ports[channel].Feed(bytes); }

  /// Starts the command's operation on the channel through the engine, busy or not, without the station's
  /// guards; the automatic sequence flag as `sequence` says.
  void Begin(operations::ChannelStarter starter, int channel,
             operations::StartRule::Sequence sequence = operations::StartRule::Sequence::Keep) {
    const int channels[] = {channel};
    Writable().Engine().Start(
        channels, starter, {.busy = operations::StartRule::Busy::Restart, .sequence = sequence, .clearReceive = true});
  }

  const std::vector<std::string>& Lines() const { return station->Core().Log().Lines(); }
  /// The lines written since `from`, without their time stamps.
  std::vector<std::string> TextsSince(std::size_t from) const {
    std::vector<std::string> texts;
    const std::string prefix = "> " + clock.date + " " + clock.time + " ";
    for (std::size_t i = from; i < Lines().size(); ++i) {
      const std::string& line = Lines()[i];
      texts.push_back(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line);
    }
    return texts;
  }
  const window::GaugeState& Gauge(int channel) const { return station->Window().Gauge(channel); }
};

}  // namespace tamselgp::testing
