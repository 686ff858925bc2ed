#include "sim/download_config.h"

#include <algorithm>
#include <numeric>

#include "link/frame_codec.h"
#include "link/protocol.h"

namespace tamselgp::sim {
namespace {

// Offsets in the block (request offset − 8).
constexpr std::array<std::uint8_t, 4> kTag = {'H', 'R', 'Z', 'W'};
constexpr std::size_t kParamOffset = 4;
constexpr std::size_t kFirstClose = 252;   // check word over 0..251, negated sum over 0..253
constexpr std::size_t kSecondClose = 508;  // check word over 0..507, negated sum over 0..509
constexpr std::size_t kSectionSize = 512;
constexpr std::size_t kConfigOffset = 1024;

/// True when the check word at `at` covers bytes 0..at-1 and the negated sum at `at` + 2 closes 0..at+1.
bool SectionCloses(std::span<const std::uint8_t> block, std::size_t at) {
  if (link::CheckWord(block.first(at)) != Word16(block, at)) return false;
  const std::uint16_t sum =
      std::accumulate(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(at + 2), std::uint16_t{0},
                      [](std::uint16_t s, std::uint8_t b) { return static_cast<std::uint16_t>(s + b); });
  return static_cast<std::uint16_t>(sum + Word16(block, at + 2)) == 0;
}

}  // namespace

std::optional<DownloadConfig> DownloadConfig::Unscramble(std::span<const std::uint8_t> payload, std::uint16_t key) {
  if (payload.size() != kDownloadBlockSize) return std::nullopt;
  DownloadConfig config;
  const auto mask = static_cast<std::uint16_t>(key ^ link::kScrambleMask);
  for (std::size_t i = 0; i < kDownloadBlockSize; i += 2) {
    config.block_[i] = static_cast<std::uint8_t>(payload[i] ^ (mask & 0xFF));
    config.block_[i + 1] = static_cast<std::uint8_t>(payload[i + 1] ^ (mask >> 8));
  }
  const std::span<const std::uint8_t> block = config.block_;
  if (!std::equal(kTag.begin(), kTag.end(), block.begin())) return std::nullopt;
  if (!SectionCloses(block, kFirstClose) || !SectionCloses(block, kSecondClose)) return std::nullopt;
  if (!std::equal(block.begin(), block.begin() + kSectionSize, block.begin() + kSectionSize)) return std::nullopt;
  return config;
}

ParamView DownloadConfig::Param() const {
  return ParamView(std::span<const std::uint8_t>(block_).subspan(kParamOffset, link::kDeviceParameterBlockSize));
}

std::span<const std::uint8_t> DownloadConfig::ChipConfig() const {
  return std::span<const std::uint8_t>(block_).subspan(kConfigOffset);
}

}  // namespace tamselgp::sim
