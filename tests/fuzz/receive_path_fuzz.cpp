// The receive path of a started station on test doubles: bytes from a unit's port, in chunks of any size,
// through the frame extraction into discovery (a channel not yet identified) or the operations engine (an
// identified one, awaiting the reply of any pending code, as the engine's entry points lead it there).
//
// The input is read from both ends (FuzzedDataProvider): its last byte picks the channel and the pending
// code, the bytes before it, taken from the end, give the chunk lengths, and the stream itself is the
// front of the input, so a seed that is a plain recording of frames keeps its frames together.
//
// Choice bit 0 picks the channel that is not identified, bits 1 to 6 the pending code of the identified
// one, which its command starts and its unit's acknowledgements lead to; bit 7 frames the stream first: it is then a
// run of messages, each behind a length byte, which get their check word and are framed as a unit frames them, so that
// replies reach the handlers with a sound check word however they were mutated.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/station.h"
#include "fuzz_support.h"
#include "link/frame_codec.h"
#include "link/programmer_channel.h"
#include "operations/operation_starters.h"
#include "station_doubles.h"
#include "support/link_frames.h"
#include "support/station_test_access.h"
#include "support/temp_dir.h"

namespace {

using tamselgp::fuzz::Require;
using tamselgp::fuzz::StationDoubles;
namespace app = tamselgp::app;
namespace link = tamselgp::link;
namespace ops = tamselgp::operations;
namespace testing = tamselgp::testing;

constexpr int kIdentifiedChannel = 0;
constexpr int kUnidentifiedChannel = 1;
constexpr std::size_t kLongestChunk = 2 * link::kFrameSpan;  // a chunk may hold more than the buffer takes
constexpr std::size_t kFramedChunks = 4;  // chunk lengths of a framed stream; the rest comes in one chunk

/// How the identified channel comes to await the reply of a pending code: the command whose starter begins
/// its operation (none: the operator's firmware upgrade), then its unit's acknowledgements until the channel
/// awaits that code (a download's blocks follow its configuration). Nothing runs for Idle.
struct Course {
  link::PendingCode awaits;
  ops::ChannelStarter starter;
};

/// Every code a channel can await a reply for, Idle included.
constexpr std::array kCourses = {
    Course{link::PendingCode::DownloadConfig, ops::StartDownload},
    Course{link::PendingCode::MainBlock, ops::StartDownload},
    Course{link::PendingCode::ExtBlock, ops::StartDownload},
    Course{link::PendingCode::DataFlashBlock, ops::StartDownload},
    Course{link::PendingCode::BlankCheck, ops::StartBlankCheck},
    Course{link::PendingCode::Erase, ops::StartErase},
    Course{link::PendingCode::ProgramMain, ops::StartProgramMain},
    Course{link::PendingCode::Verify, ops::StartVerify},
    Course{link::PendingCode::ExtVerify, ops::StartExtVerify},
    Course{link::PendingCode::DataVerify, ops::StartDataVerify},
    Course{link::PendingCode::ReadMain, ops::StartReadMain},
    Course{link::PendingCode::ProgramExt, ops::StartProgramExt},
    Course{link::PendingCode::ReadExt, ops::StartReadExt},
    Course{link::PendingCode::ReadChecksum, ops::StartReadChecksum},
    Course{link::PendingCode::ProgramDataFlash, ops::StartProgramDataFlash},
    Course{link::PendingCode::ReadDataFlash, ops::StartReadDataFlash},
    Course{link::PendingCode::OptionWrite, ops::StartOptionWrite},
    Course{link::PendingCode::OptionRead, ops::StartOptionRead},
    Course{link::PendingCode::FirmwareUpgrade, nullptr},
    Course{link::PendingCode::Idle, nullptr},
};
/// More acknowledgements than any course needs (the chip the station starts with has no blocks to speak of).
constexpr int kAcknowledgementBound = 64;

/// A station started with two units on fake ports: the first has answered the search, the second not yet. The
/// downloads send every area, and a firmware is at hand.
class StartedStation {
 public:
  StartedStation() {
    for (int i = 0; i < link::kChannelCount; ++i) serialPorts_[i] = &ports_[i];
    appDir_.Write("ConfigKvd.ini", "TamselGP\n[Connection]\nTOTDEV=2\nDEV1=COM3\nDEV2=COM4\n");
    workDir_.Write("Kelvane.FWR", "");
    station_ = std::make_unique<app::Station>(doubles_.Ports(serialPorts_));
    station_->Start({appDir_.path().string(), {}, workDir_.path()});
    app::StationTestAccess state(*station_);
    state.Settings().ProgramExtFlash = true;
    state.Settings().ProgramDataFlash = true;
    link::FirmwareImage& firmware = state.Firmware();
    firmware.End = 4096;  // one block
    firmware.Ready = true;
    station_->SearchTick();
    Identify();
  }

  app::Station& Core() { return *station_; }
  testing::FakeSerialPort& Port(int channel) { return ports_[channel]; }

  /// Puts both channels back as a search leaves them, and forgets what earlier inputs wrote: a new station
  /// for every input would cost more than the input itself. What an input left running ends as a rescan
  /// ends it.
  void Reset() {
    for (int channel : {kIdentifiedChannel, kUnidentifiedChannel}) {
      const std::string port = station_->Channel(channel).PortName;
      app::StationTestAccess(*station_).Engine().ResetChannel(channel, "the channels were reset by a rescan");
      app::StationTestAccess(*station_).Engine().PrepareSearch(channel, port);
    }
    Identify();
    for (testing::FakeSerialPort& port : ports_) port.writes.clear();
    doubles_.Forget(*station_);
  }

  /// Leads the identified channel to await the course's reply, through the engine's entry points and the
  /// acknowledgements of its unit.
  void Begin(const Course& course) {
    if (course.awaits == link::PendingCode::Idle) return;
    const int channels[] = {kIdentifiedChannel};
    if (course.starter == nullptr) {
      app::StationTestAccess(*station_).Engine().StartUpgrades(channels);
    } else {
      app::StationTestAccess(*station_).Engine().Start(channels, course.starter,
                                                       {.busy = ops::StartRule::Busy::Restart});
    }
    const link::ProgrammerChannel& ch = station_->Channel(kIdentifiedChannel);
    const testing::Bytes acknowledgement = testing::Frame(testing::Reply({link::kStatusAck}));
    for (int step = 0; step < kAcknowledgementBound && ch.Busy && ch.PendingCommand != course.awaits; ++step) {
      ports_[kIdentifiedChannel].Feed(acknowledgement);
    }
    Require(ch.Busy == 1 && ch.PendingCommand == course.awaits, "the course leads the channel to its step");
  }

 private:
  /// The first unit answers the search with its identity.
  void Identify() {
    ports_[kIdentifiedChannel].Feed(testing::Frame(testing::IdentifyReply("TamselGP8800")));
    Require(station_->Channel(kIdentifiedChannel).Identified == 1, "the first unit is identified");
  }

  StationDoubles doubles_;
  std::array<testing::FakeSerialPort, link::kChannelCount> ports_;
  std::array<tamselgp::platform::SerialPort*, link::kChannelCount> serialPorts_{};
  testing::TempDir appDir_;
  testing::TempDir workDir_;
  std::unique_ptr<app::Station> station_;
};

/// The stream a unit would send for messages given as [length][bytes]... (the last may be cut short).
std::vector<std::uint8_t> FramedMessages(const std::vector<std::uint8_t>& plan) {
  std::vector<std::uint8_t> stream;
  for (std::size_t at = 0; at < plan.size();) {
    const std::size_t length = std::min<std::size_t>(plan[at], plan.size() - at - 1);  // 255 at most
    testing::Bytes message(plan.begin() + static_cast<std::ptrdiff_t>(at + 1),
                           plan.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
    testing::AppendCheckWord(message);
    const testing::Bytes frame = testing::Frame(message);
    stream.insert(stream.end(), frame.begin(), frame.end());
    at += 1 + length;
  }
  return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t choice = input.ConsumeIntegral<std::uint8_t>();
  static StartedStation started;
  started.Reset();
  const int channel = choice & 1 ? kUnidentifiedChannel : kIdentifiedChannel;
  const link::ProgrammerChannel& ch = started.Core().Channel(channel);
  if (channel == kIdentifiedChannel) started.Begin(kCourses[((choice >> 1) & 0x3F) % kCourses.size()]);
  auto feed = [&](std::span<const std::uint8_t> chunk) {
    started.Port(channel).Feed(chunk);
    // After every chunk at most one unfinished frame, shorter than any frame can be, is held.
    Require(ch.RxCount < link::kFrameBufferSize, "only an unfinished frame stays in the receive buffer");
  };
  if (choice & 0x80) {
    std::vector<std::size_t> lengths(kFramedChunks);
    for (std::size_t& length : lengths) length = input.ConsumeIntegralInRange<std::size_t>(1, kLongestChunk);
    const std::vector<std::uint8_t> stream = FramedMessages(input.ConsumeRemainingBytes<std::uint8_t>());
    std::span<const std::uint8_t> rest(stream);
    for (std::size_t i = 0; !rest.empty(); ++i) {
      const std::size_t length = i < lengths.size() ? std::min(lengths[i], rest.size()) : rest.size();
      feed(rest.first(length));
      rest = rest.subspan(length);
    }
    return 0;
  }
  while (input.remaining_bytes() > 0) {
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, kLongestChunk);
    feed(input.ConsumeBytes<std::uint8_t>(length));
  }
  return 0;
}
