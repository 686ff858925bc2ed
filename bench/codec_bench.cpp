// The station's share of one 4,106-byte data reply: the unit's frame is encoded (as the unit does, or as the
// station does for a program request of the same size), decoded and its check word verified. The counter
// cpu_percent_of_wire is the CPU time per block as a percentage of the block's time on the 1 Mbaud line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "link/frame_codec.h"
#include "link/programmer_channel.h"
#include "link/protocol.h"
#include "platform/serial_port.h"

namespace {

using namespace tamselgp::link;

/// A data reply whose data bytes are random, or all 0xC0 (every byte escaped on the wire).
std::vector<std::uint8_t> DataReply(bool worstCase) {
  std::vector<std::uint8_t> reply(kDataReplyLength);
  reply[0] = 0xA3;
  reply[1] = 0xA5;
  reply[2] = 0x35;
  reply[6] = static_cast<std::uint8_t>(kDataBlockLength);
  reply[7] = static_cast<std::uint8_t>(kDataBlockLength >> 8);
  std::mt19937 random(7);
  for (std::size_t i = kPayloadOffset; i < kPayloadOffset + kDataBlockLength; ++i) {
    reply[i] = worstCase ? kFrameDelimiter : static_cast<std::uint8_t>(random());
  }
  const std::uint16_t check = CheckWord(std::span(reply).first(reply.size() - 2));
  reply[reply.size() - 2] = static_cast<std::uint8_t>(check);
  reply[reply.size() - 1] = static_cast<std::uint8_t>(check >> 8);
  return reply;
}

void BM_DataReplyRoundTrip(benchmark::State& state) {
  const auto reply = DataReply(state.range(0) != 0);
  std::vector<std::uint8_t> frame(kTxBufferSize);
  std::vector<std::uint8_t> work(kWorkBufferSize);
  std::size_t wireBytes = 0;
  for (auto _ : state) {
    wireBytes = EncodeFrame(reply, frame);
    std::size_t inLength = wireBytes;
    std::size_t decoded = 0;
    DecodeFrame(frame, inLength, work, decoded);
    benchmark::DoNotOptimize(CheckReply(std::span(work).first(decoded)));
  }
  // The line carries 11 bits a byte at 1,000,000 baud.
  const double wireSeconds = static_cast<double>(wireBytes) * tamselgp::platform::kBitsPerByte / tamselgp::platform::kBaudRate;
  state.counters["wire_ms"] = wireSeconds * 1e3;
  // A rate counter divides by the CPU time and kInvert turns it over: CPU time per block / wire time, in %.
  state.counters["cpu_percent_of_wire"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * wireSeconds / 100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(reply.size()));
}
BENCHMARK(BM_DataReplyRoundTrip)->Arg(0)->Arg(1)->ArgName("all_escaped")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
