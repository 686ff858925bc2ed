// Throughput of the two image checksums over a full-size main image (8 MiB), the largest area a load,
// a project or a read-back checks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "image/image_file_service.h"
#include "image/memory_images.h"

namespace {

std::vector<std::uint8_t> MainImage() {
  std::vector<std::uint8_t> image(tamselgp::image::kMainImageSize);
  std::mt19937 random(7);
  for (auto& byte : image) byte = static_cast<std::uint8_t>(random());
  return image;
}

void BM_QuorixCheckSum(benchmark::State& state) {
  const auto image = MainImage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tamselgp::image::GetQuorixCheckSumRT(image, 0, static_cast<std::uint32_t>(image.size() - 1)));
  }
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

}  // namespace

BENCHMARK_MAIN();
