// The receive path of a started station on test doubles: bytes from a unit's port, in chunks of any size,
// through the frame extraction into discovery (a channel not yet identified) or the operations engine (an
// identified one, awaiting the reply of any pending code).
//
// The input is read from both ends (FuzzedDataProvider): its last byte picks the channel and the pending
// code, the bytes before it, taken from the end, give the chunk lengths, and the stream itself is the
// front of the input, so a seed that is a plain recording of frames keeps its frames together.
//
// Choice bit 0 picks the channel that is not identified, bits 1 to 6 the pending code of the identified
// one; bit 7 frames the stream first: it is then a run of messages, each behind a length byte, which get
// their check word and are framed as a unit frames them, so that replies reach the handlers with a sound
// check word however they were mutated.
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
#include "station_doubles.h"
#include "support/link_frames.h"
#include "support/temp_dir.h"

namespace {

using tamselgp::fuzz::Require;
using tamselgp::fuzz::StationDoubles;
namespace app = tamselgp::app;
namespace link = tamselgp::link;
namespace testing = tamselgp::testing;

constexpr int kIdentifiedChannel = 0;
constexpr int kUnidentifiedChannel = 1;
constexpr std::size_t kLongestChunk = 2 * link::kFrameSpan;  // a chunk may hold more than the buffer takes
constexpr std::size_t kFramedChunks = 4;  // chunk lengths of a framed stream; the rest comes in one chunk

/// Every code a channel can await a reply for, Idle included.
constexpr std::array kPendingCodes = {
    link::PendingCode::DownloadConfig,  link::PendingCode::MainBlock,    link::PendingCode::ExtBlock,
    link::PendingCode::DataFlashBlock,  link::PendingCode::BlankCheck,   link::PendingCode::Erase,
    link::PendingCode::ProgramMain,     link::PendingCode::Verify,       link::PendingCode::ExtVerify,
    link::PendingCode::DataVerify,      link::PendingCode::ReadMain,     link::PendingCode::ProgramExt,
    link::PendingCode::ReadExt,         link::PendingCode::ReadChecksum, link::PendingCode::ProgramDataFlash,
    link::PendingCode::ReadDataFlash,   link::PendingCode::OptionWrite,  link::PendingCode::OptionRead,
    link::PendingCode::FirmwareUpgrade, link::PendingCode::Idle};

/// A station started with two units on fake ports: the first has answered the search, the second not yet.
class StartedStation {
 public:
  StartedStation() {
    for (int i = 0; i < link::kChannelCount; ++i) serialPorts_[i] = &ports_[i];
    appDir_.Write("ConfigKvd.ini", "TamselGP\n[Connection]\nTOTDEV=2\nDEV1=COM3\nDEV2=COM4\n");
    workDir_.Write("Kelvane.FWR", "");
    station_ = std::make_unique<app::Station>(doubles_.Ports(serialPorts_));
    station_->FormShow({appDir_.path().string(), {}, workDir_.path()});
    station_->Timer2Timer();
    ports_[kIdentifiedChannel].Feed(testing::Frame(testing::IdentifyReply("TamselGP8800")));
    Require(station_->Channel(kIdentifiedChannel).Identified == 1, "the first unit is identified");
  }

  app::Station& Core() { return *station_; }
  testing::FakeSerialPort& Port(int channel) { return ports_[channel]; }

  /// Puts both channels back as start-up left them, and forgets what earlier inputs wrote: a new station
  /// for every input would cost more than the input itself.
  void Reset() {
    for (int channel : {kIdentifiedChannel, kUnidentifiedChannel}) {
      link::ProgrammerChannel& ch = station_->Engine().Channel(channel);
      link::ResetChannel(ch);
      ch.PendingCommand = link::PendingCode::Idle;
      ports_[channel].open = true;
      ports_[channel].writes.clear();
    }
    station_->Engine().Channel(kIdentifiedChannel).Identified = 1;
    doubles_.Forget(*station_);
  }

 private:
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
  link::ProgrammerChannel& ch = started.Core().Engine().Channel(channel);
  if (channel == kIdentifiedChannel) {  // as a starter leaves it: busy, awaiting the reply of its request
    ch.Busy = 1;
    ch.PendingCommand = kPendingCodes[((choice >> 1) & 0x3F) % kPendingCodes.size()];
  }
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
