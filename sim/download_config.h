#pragma once

// The download configuration a unit keeps: the 2,048-byte block of the 0x53 request with its scrambling
// undone and its check words and sums found good.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "sim/request_view.h"

namespace tamselgp::sim {

inline constexpr std::size_t kDownloadBlockSize = 2048;

class DownloadConfig {
 public:
  /// Undoes the scrambling of `payload` with `key` and checks the block; nothing when any check fails.
  static std::optional<DownloadConfig> Unscramble(std::span<const std::uint8_t> payload, std::uint16_t key);

  /// The block as the station filled it (offset 0 here is offset 8 of the request).
  std::span<const std::uint8_t> Bytes() const { return block_; }
  ParamView Param() const;
  /// The chip configuration block that closes the download.
  std::span<const std::uint8_t> ChipConfig() const;

 private:
  std::array<std::uint8_t, kDownloadBlockSize> block_{};
};

}  // namespace tamselgp::sim
