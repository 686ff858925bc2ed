#pragma once

// The firmware a unit receives in an upgrade. The unit reads each block request by its layout (block
// number x 4 at byte 1, the mask at bytes 2-3, 512 data groups from byte 8, the filler from byte 2056),
// undoes the filler and the mask and keeps the three image bytes of each group at the block's offsets;
// the fourth byte of each group is never sent and stays as it was (0xFF).

#include <cstdint>
#include <span>

#include "sim/unit_messages.h"

namespace tamselgp::sim {

class UnitFirmware {
 public:
  UnitFirmware();

  /// A block request whose check word was found good: 0x06 when it was taken, 0xC1 when its layout is
  /// wrong (length, block number, a mask or random byte out of range, a fourth group byte other than 0),
  /// in which case nothing of it is kept.
  std::uint8_t TakeBlock(std::span<const std::uint8_t> message);
  /// True for the finishing request as the station sends it (0xBD, 0, 'R', 'S', 0, 0, length 2, 0, 0).
  static bool IsFinish(std::span<const std::uint8_t> message);

  /// The 65,536-byte firmware image as received, 0xFF where nothing arrived.
  const Bytes& Image() const { return image_; }
  int BlocksTaken() const { return blocks_; }

 private:
  Bytes image_;
  int blocks_{0};
};

}  // namespace tamselgp::sim
