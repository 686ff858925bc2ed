#pragma once

// Reads a station request by its layout: header fields, payload and the device parameter block. The
// offsets are written out here on purpose, apart from the station's request builders, so that a builder
// that puts a field in the wrong place meets a unit that reads it from the right one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "link/protocol.h"
#include "sim/target_chip.h"

namespace tamselgp::sim {

std::uint16_t Word16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t Word32(std::span<const std::uint8_t> bytes, std::size_t offset);

/// The 96-byte device parameter block: the chip's geometry, the settings and the image sums.
class ParamView {
 public:
  explicit ParamView(std::span<const std::uint8_t> block) : block_(block) {}

  std::uint8_t InterfaceFlags() const { return block_[link::kParamInterfaceFlags]; }
  std::uint8_t AreaFlags() const { return block_[link::kParamAreaFlags]; }
  std::uint8_t AreaSummary() const { return block_[link::kParamAreaSummary]; }
  /// Bit 4 of the interface flags: the 32-bit sums are byte sums instead of CRC-32.
  bool ByteSums() const { return (InterfaceFlags() & link::kInterfaceByteSums) != 0; }
  /// Bit 2 of the area summary: erasing clears the configuration area too.
  bool EraseClearsConfig() const { return (AreaSummary() & link::kSummaryClearConfigAfterErase) != 0; }
  /// The areas an erase erases: the main flash, and the extended and data flash whose erase bits are set.
  bool Erases(ChipArea area) const;
  /// The areas the station programs, and so verifies: the main flash, and the extended and data flash
  /// whose program bits are set.
  bool Programs(ChipArea area) const;
  std::uint16_t MainKiB() const { return Word16(block_, 16); }
  /// The range of one area as the station's image sums cover it.
  AreaRange Range(ChipArea area) const;
  /// The 32-bit sum the station computed over its image of the area.
  std::uint32_t ImageSum(ChipArea area) const;

 private:
  std::span<const std::uint8_t> block_;
};

/// One decoded request whose check word has been found good.
struct RequestView {
  std::uint8_t code{0};
  std::uint16_t argument{0};
  std::span<const std::uint8_t> payload;

  /// The parameter block at the start of the payload, when the payload holds one.
  std::optional<ParamView> Param() const;
  /// The payload after the parameter block (the data of a program or option write request).
  std::span<const std::uint8_t> AfterParam() const;
};

/// Reads the header and checks that the payload length fits the message (header, payload, check word).
std::optional<RequestView> ReadRequest(std::span<const std::uint8_t> message);
/// True when the check word stands right and covers what this request's check word covers.
bool RequestCheckWordMatches(std::span<const std::uint8_t> message);

}  // namespace tamselgp::sim
