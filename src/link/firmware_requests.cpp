#include "link/firmware_requests.h"

#include <algorithm>

#include "link/request_layout.h"

namespace tamselgp::link {
namespace {

/// Filler groups drawn for every block; only those before the check word are kept.
constexpr std::size_t kFillerGroupsDrawn = 551;
constexpr std::size_t kFillerGroupsInside = (kFirmwareBlockLength - kCheckWordLength - kFirmwareFillerOffset) / 4;
static_assert(kFillerGroupsInside == 520);
constexpr std::size_t kFirmwareCheckedLength = kFirmwareBlockLength - kCheckWordLength;
constexpr std::uint16_t kFinishPayloadLength = 2;  // two zero bytes

void PutDataGroups(std::span<std::uint8_t> message, std::uint16_t block, const FirmwareImage& firmware,
                   std::uint16_t mask) {
  const auto low = static_cast<std::uint8_t>(mask);
  const auto high = static_cast<std::uint8_t>(mask >> 8);
  for (std::size_t j = 0; j < kFirmwareGroupCount; ++j) {
    const std::size_t from = (block * kFirmwareBlockSpan + 4 * j) % kFirmwareImageSize;
    const std::size_t to = kFirmwareGroupsOffset + 4 * j;
    message[to] = firmware.Bytes[from] ^ low;
    message[to + 1] = firmware.Bytes[from + 1] ^ high;
    message[to + 2] = firmware.Bytes[from + 2] ^ low;
    message[to + 3] = 0;  // the fourth image byte is not sent
  }
}

void PutFiller(std::span<std::uint8_t> message, platform::Random& random) {
  std::uint8_t group[4] = {0, 0, 0, 0};
  for (std::size_t g = 0; g < kFillerGroupsDrawn; ++g) {
    PutRandomBytes(std::span(group).first(3), random);
    if (g >= kFillerGroupsInside) continue;
    for (std::size_t t = 0; t < 4; ++t) message[kFirmwareFillerOffset + 4 * g + t] = group[t];
  }
}

}  // namespace

std::size_t FillFirmwareBlockRequest(std::span<std::uint8_t> message, std::uint16_t block,
                                     const FirmwareImage& firmware, platform::Random& random) {
  if (message.size() < kFirmwareBlockLength) return 0;
  message[0] = kCmdFirmwareBlock;
  message[1] = static_cast<std::uint8_t>(block * 4);
  const auto mask = static_cast<std::uint16_t>(random.Below(kFirmwareMaskBound));
  PutU16(message, kFirmwareMaskOffset, mask);
  PutRandomBytes(message.subspan(kFirmwareMaskOffset + 2, 2), random);
  PutU16(message, kPayloadLengthOffset, kFirmwareBlockPayloadLength);
  PutDataGroups(message, block, firmware, mask);
  PutFiller(message, random);
  for (std::size_t i = kFirmwareGroupsOffset; i < kFirmwareFillerOffset; ++i) {
    message[i] ^= message[i + kFirmwareFillerDistance];
  }
  return CloseRequest(message, kFirmwareCheckedLength);
}

std::size_t FillFirmwareFinishRequest(std::span<std::uint8_t> message) {
  constexpr std::size_t kChecked = kFirmwareFinishLength - kCheckWordLength;
  if (message.size() < kFirmwareFinishLength) return 0;
  std::fill_n(message.begin(), kChecked, std::uint8_t{0});
  message[0] = kCmdFirmwareFinish;
  message[2] = kFirmwareFinishTag[0];
  message[3] = kFirmwareFinishTag[1];
  PutU16(message, kPayloadLengthOffset, kFinishPayloadLength);
  return CloseRequest(message, kChecked);
}

}  // namespace tamselgp::link
