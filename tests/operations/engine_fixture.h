#pragma once

// An operations engine on its own: ten channels on fake ports, each unit found by a search, a chip described
// by hand, and a reporter that records what the engine says. Operations start as commands start them,
// replies come in through the fake ports, requests come out of them decoded.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "image/image_sums.h"
#include "image/memory_images.h"
#include "link/request_sources.h"
#include "model/program_settings.h"
#include "operations/operation_starters.h"
#include "support/fake_platform.h"
#include "support/link_frames.h"

namespace tamselgp::testing {

struct RecordedGauge {
  int maximum{0};
  int position{0};
  operations::GaugeColour colour{operations::GaugeColour::Blue};
};

/// Keeps every line (time stamps left to the receiver, so none here) and the last state of each gauge, and,
/// subscribed to the engine, each operation's beginning and outcome and the areas reads filled.
class RecordingReporter final : public operations::ChannelReporter, public operations::EngineObserver {
 public:
  std::vector<std::string> lines;
  std::map<int, RecordedGauge> gauges;
  std::vector<link::TransferArea> areasRead;
  std::vector<std::pair<int, operations::OperationKind>> began;
  std::vector<std::pair<int, operations::OperationOutcome>> ended;
  std::vector<int> upgradesStarted;

  void AppendInfo(std::string_view line) override { lines.emplace_back(line); }
  void AppendPlain(std::string_view line) override { lines.emplace_back(line); }
  void SetGaugeMaximum(int gauge, int maximum) override { gauges[gauge].maximum = maximum; }
  void SetGaugeProgress(int gauge, int position) override { gauges[gauge].position = position; }
  void SetGaugeColour(int gauge, operations::GaugeColour colour) override { gauges[gauge].colour = colour; }
  void AreaRead(link::TransferArea area) override { areasRead.push_back(area); }
  void OperationBegan(int channel, operations::OperationKind kind) override { began.emplace_back(channel, kind); }
  void OperationEnded(int channel, const operations::OperationOutcome& outcome) override {
    ended.emplace_back(channel, outcome);
  }
  void UpgradeStarted(int channel) override { upgradesStarted.push_back(channel); }
};

/// One request as the unit receives it.
struct Request {
  Bytes bytes;
  std::uint8_t Code() const { return bytes.at(0); }
  std::uint16_t Argument() const { return static_cast<std::uint16_t>(bytes.at(1) | (bytes.at(2) << 8)); }
};

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() {
    engine.Subscribe(reporter);
    for (int i = 0; i < link::kChannelCount; ++i) {
      engine.AttachPort(i, &ports[i]);
      Identify(i);
    }
    // The tests hear what the operations say, not the search.
    reporter.lines.clear();
    reporter.gauges.clear();
  }

  const operations::ChannelRecord& Ch(int channel) const { return engine.Channel(channel); }

  /// The channel's unit is searched for on its port and answers with its identity.
  void Identify(int channel) {
    engine.PrepareSearch(channel, "COM" + std::to_string(channel + 3));
    ports[channel].Feed(Frame(IdentifyReply("TamselGP8800")));
  }

  /// Starts the command's operation on the channel as a download does, busy or not, leaving its automatic
  /// sequence flag as `sequence` says and its receive buffer as it is.
  void Begin(operations::ChannelStarter starter, int channel,
             operations::StartRule::Sequence sequence = operations::StartRule::Sequence::Keep) {
    const int channels[] = {channel};
    engine.Start(channels, starter,
                 {.busy = operations::StartRule::Busy::Restart, .sequence = sequence, .clearReceive = false});
  }
  /// The automatic sequence on the channel.
  void BeginAuto(int channel) { Begin(operations::StartAutoProgram, channel, operations::StartRule::Sequence::Run); }
  /// The operator's firmware upgrade of the channel; true when it started.
  bool Upgrade(int channel) {
    const std::size_t before = reporter.upgradesStarted.size();
    const int channels[] = {channel};
    engine.StartUpgrades(channels);
    return reporter.upgradesStarted.size() > before && reporter.upgradesStarted.back() == channel;
  }

  /// Main flash of `mainKB` KiB, extended flash of `extUnits` × 256 bytes, data flash of `dataKB` KiB.
  void UseChip(std::uint16_t mainKB, std::uint16_t extUnits = 0, std::uint16_t dataKB = 0) {
    chip.MainFlashKB = chip.MainFlashParam = mainKB;
    chip.ExtFlashUnits = chip.ExtFlashParam = extUnits;
    chip.DataFlashKB = dataKB;
    chip.DataFlashParam = static_cast<std::uint16_t>(dataKB * 4);
    chip.MainImageBase = 0;
    chip.OptionWordCount = 8;
    chip.IdCodeLength = 16;
  }

  /// Feeds the framed message to the channel through its receive path, in one chunk.
  void Feed(int channel, const Bytes& message) { ports[channel].Feed(Frame(message)); }
  /// Feeds the framed messages to the channel in one receive event, as a unit that sends them back to back.
  void FeedTogether(int channel, std::initializer_list<Bytes> messages) {
    Bytes chunk;
    for (const Bytes& message : messages) {
      const Bytes frame = Frame(message);
      chunk.insert(chunk.end(), frame.begin(), frame.end());
    }
    ports[channel].Feed(chunk);
  }
  /// A reply of status `status` without data.
  void Ack(int channel, std::uint8_t status = 0) { Feed(channel, Reply({status})); }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) engine.SupervisionTick();
  }
  /// The units keep quiet long enough for every pass to be confirmed and told.
  void Quiet() { Ticks(operations::kConfirmTicksMax); }

  /// Every request written to the channel's port, decoded.
  std::vector<Request> Sent(int channel) {
    std::vector<Request> requests;
    for (const Bytes& frame : ports[channel].writes) {
      Bytes in = frame;
      std::size_t inLength = in.size();
      Bytes out(in.size());
      std::size_t outLength = 0;
      EXPECT_EQ(link::DecodeFrame(in, inLength, out, outLength), 0);
      out.resize(outLength);
      requests.push_back({out});
    }
    return requests;
  }
  Request LastSent(int channel) {
    const std::vector<Request> requests = Sent(channel);
    EXPECT_FALSE(requests.empty());
    return requests.empty() ? Request{} : requests.back();
  }

  /// The lines of programmer `channel` + 1 written since `from`, without their prefix; plain lines as they are.
  std::vector<std::string> LinesSince(std::size_t from, int channel) const {
    const std::string prefix = "编程器 " + std::to_string(channel + 1) + " : ";
    std::vector<std::string> texts;
    for (std::size_t i = from; i < reporter.lines.size(); ++i) {
      const std::string& line = reporter.lines[i];
      if (line.rfind(prefix, 0) == 0) {
        texts.push_back(line.substr(prefix.size()));
      } else if (line.rfind("编程器 ", 0) != 0) {
        texts.push_back(line);
      }
    }
    return texts;
  }
  std::vector<std::string> Lines(int channel) const { return LinesSince(0, channel); }
  const RecordedGauge& Gauge(int channel) { return reporter.gauges[channel]; }

  std::array<FakeSerialPort, link::kChannelCount> ports;
  chip::ChipDescriptor chip;
  chip::ChipConfigBlock config;
  model::ProgramSettings settings;
  std::unique_ptr<image::MemoryImages> images = std::make_unique<image::MemoryImages>();
  image::ImageSums sums;
  FakeRandom random;
  link::RequestSources sources{chip, config, settings, *images, sums, random, 0, 0, 0, {}, 0};
  RecordingReporter reporter;
  operations::OperationsEngine engine{sources, *images, reporter};
};

/// Little-endian bytes of a 32-bit value.
inline Bytes Le32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace tamselgp::testing
