// Throughput of the image checksums over a full-size main image (8 MiB), the largest area a load,
// a project or a read-back checks; the CRC-32 beside Boost.CRC's table-driven CRC of the same kind.
#include <benchmark/benchmark.h>

#include <boost/crc.hpp>
#include <cstdint>
#include <random>
#include <vector>

#include "image/image_crc32.h"
#include "image/image_file_service.h"
#include "image/memory_images.h"

namespace {

// Every call makes the same bytes, because the generator is seeded with 7 each time. Each 32-bit
// draw is cut to its low byte, and the vector is kMainImageSize long.
std::vector<std::uint8_t> MainImage() {
  std::vector<std::uint8_t> image(tamselgp::image::kMainImageSize);
  std::mt19937 random(7);
  for (auto& byte : image) byte = static_cast<std::uint8_t>(random());
  return image;
}

// The last address passed is inclusive, so 0 to image.size() - 1 covers the whole image.
void BM_QuorixCheckSum(benchmark::State& state) {
  const auto image = MainImage();
  for (auto _ : state) {
    // DoNotOptimize keeps the sum in use, so the compiler cannot drop the call from the timed
    // loop.
    benchmark::DoNotOptimize(
        tamselgp::image::GetQuorixCheckSumRT(image, 0, static_cast<std::uint32_t>(image.size() - 1)));
  }
  // Bytes are iterations times 8 MiB, which lets the report show throughput beside the time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_QuorixCheckSum)->Unit(benchmark::kMillisecond);

void BM_BinaryCheckSum(benchmark::State& state) {
  const auto image = MainImage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tamselgp::image::GetBinaryCheckSumRT(image, 0, static_cast<std::uint32_t>(image.size() - 1)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_BinaryCheckSum)->Unit(benchmark::kMillisecond);

void BM_ImageCrc32(benchmark::State& state) {
  const auto image = MainImage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tamselgp::image::ImageCrc32(image, 0, static_cast<std::uint32_t>(image.size() - 1)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_ImageCrc32)->Unit(benchmark::kMillisecond);

// The peer: CRC-32/MPEG-2 as Boost.CRC computes it.
void BM_BoostCrc32Mpeg2(benchmark::State& state) {
  const auto image = MainImage();
  for (auto _ : state) {
    // The CRC object is built inside the loop so each pass starts from the initial value. The
    // arguments are polynomial 0x04C11DB7, initial value all ones, no final XOR, and no reflection
    // in or out.
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false> crc;
    crc.process_bytes(image.data(), image.size());
    benchmark::DoNotOptimize(crc.checksum());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_BoostCrc32Mpeg2)->Unit(benchmark::kMillisecond);

}  // namespace

// This supplies main, which parses the benchmark flags and runs the four benchmarks registered
// above.
BENCHMARK_MAIN();
