#include "sim/unit_firmware.h"

#include <algorithm>
#include <array>

#include "link/protocol.h"
#include "sim/request_view.h"
#include "sim/target_chip.h"

namespace tamselgp::sim {
namespace {

constexpr std::uint8_t kHighestRandomByte = 254;
constexpr std::size_t kFillerGroupsInside = 520;

/// Every random byte of the request lies in 0..254 and every fourth byte of a group is 0.
bool LayoutHolds(std::span<const std::uint8_t> message) {
  if (message.size() != link::kFirmwareBlockLength) return false;
  if (Word16(message, link::kPayloadLengthOffset) != link::kFirmwareBlockPayloadLength) return false;
  if (message[1] % 4 != 0 || Word16(message, link::kFirmwareMaskOffset) >= link::kFirmwareMaskBound) return false;
  if (message[4] > kHighestRandomByte || message[5] > kHighestRandomByte) return false;
  for (std::size_t g = 0; g < kFillerGroupsInside; ++g) {
    const std::size_t at = link::kFirmwareFillerOffset + 4 * g;
    if (message[at + 3] != 0) return false;
    if (std::any_of(message.begin() + at, message.begin() + at + 3, [](auto b) { return b > kHighestRandomByte; })) {
      return false;
    }
  }
  for (std::size_t j = 0; j < link::kFirmwareGroupCount; ++j) {
    if (message[link::kFirmwareGroupsOffset + 4 * j + 3] != 0) return false;
  }
  return true;
}

}  // namespace

UnitFirmware::UnitFirmware() : image_(link::kFirmwareImageSize, kErasedByte) {}

std::uint8_t UnitFirmware::TakeBlock(std::span<const std::uint8_t> message) {
  if (!LayoutHolds(message)) return link::kStatusPocketError;
  const std::size_t block = message[1] / 4;
  const std::array<std::uint8_t, 3> mask = {message[2], message[3], message[2]};
  for (std::size_t j = 0; j < link::kFirmwareGroupCount; ++j) {
    const std::size_t group = link::kFirmwareGroupsOffset + 4 * j;
    const std::size_t filler = link::kFirmwareFillerOffset + 4 * j;
    for (std::size_t t = 0; t < 3; ++t) {
      image_[(block * link::kFirmwareBlockSpan + 4 * j + t) % image_.size()] =
          message[group + t] ^ message[filler + t] ^ mask[t];
    }
  }
  ++blocks_;
  return link::kStatusAck;
}

bool UnitFirmware::IsFinish(std::span<const std::uint8_t> message) {
  static constexpr std::array<std::uint8_t, 10> kFinish = {
      link::kCmdFirmwareFinish, 0, link::kFirmwareFinishTag[0], link::kFirmwareFinishTag[1], 0, 0, 2, 0, 0, 0};
  return message.size() == link::kFirmwareFinishLength && std::equal(kFinish.begin(), kFinish.end(), message.begin());
}

}  // namespace tamselgp::sim
