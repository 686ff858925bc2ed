#pragma once

// The flash chip on a simulated unit's socket: main, data and extended flash, the configuration area
// (security byte, option words, ID code) and nothing else. Flash behaves as flash: erasing sets bytes to
// 0xFF, programming can only clear bits, so programming a chip that was not erased leaves a mix that the
// verification catches.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tamselgp::sim {

enum class ChipArea : std::uint8_t { Main, Ext, Data };

inline constexpr std::size_t kChipMainSize = 8u * 1024 * 1024;
inline constexpr std::size_t kChipDataSize = 256u * 1024;
inline constexpr std::size_t kChipExtSize = 64u * 1024;
inline constexpr std::size_t kChipConfigSize = 1024;
inline constexpr std::uint8_t kErasedByte = 0xFF;

/// A part of an area: `size` bytes from `start`, cut to the area by the chip.
struct AreaRange {
  std::size_t start{0};
  std::size_t size{0};
};

class TargetChip {
 public:
  TargetChip();

  std::span<const std::uint8_t> Area(ChipArea area) const;
  std::span<const std::uint8_t> Config() const { return config_; }

  /// Erases the three flash areas; the configuration area too when `withConfig`.
  void Erase(bool withConfig);
  /// Erases one flash area whole.
  void EraseArea(ChipArea area);
  void EraseConfig();
  /// How many bytes of the range lie inside the area.
  std::size_t Covered(ChipArea area, AreaRange range) const { return Cut(area, range).size(); }
  /// True when every byte of the range is 0xFF.
  bool IsBlank(ChipArea area, AreaRange range) const;
  /// ANDs `bytes` into the area from `offset`; bytes beyond the area are dropped.
  void Program(ChipArea area, std::size_t offset, std::span<const std::uint8_t> bytes);
  /// Copies from `offset` into `out`; what lies beyond the area reads as 0xFF.
  void Read(ChipArea area, std::size_t offset, std::span<std::uint8_t> out) const;
  /// The configuration area is written whole, as the option write does.
  void WriteConfig(std::span<const std::uint8_t> block);
  /// The 32-bit checksum of a range: CRC-32/MPEG-2, or the 32-bit byte sum when `byteSum`.
  std::uint32_t Checksum(ChipArea area, AreaRange range, bool byteSum) const;

 private:
  std::vector<std::uint8_t>& Mutable(ChipArea area);
  std::span<const std::uint8_t> Cut(ChipArea area, AreaRange range) const;

  std::vector<std::uint8_t> main_;
  std::vector<std::uint8_t> data_;
  std::vector<std::uint8_t> ext_;
  std::vector<std::uint8_t> config_;
};

}  // namespace tamselgp::sim
