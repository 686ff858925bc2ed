#include "link/option_requests.h"

#include <algorithm>

#include "link/chip_requests.h"
#include "link/device_parameter_block.h"
#include "link/frame_codec.h"
#include "link/protocol.h"
#include "link/request_layout.h"

namespace tamselgp::link {

namespace {
constexpr std::size_t kConfigOffset = kParameterBlockOffset + kDeviceParameterBlockSize;  // 104
constexpr std::uint16_t kOptionPayloadLength = kDeviceParameterBlockSize + chip::kConfigBlockSize;
constexpr std::size_t kOptionCheckOffset = kConfigOffset + chip::kConfigBlockSize;  // 1128
static_assert(kOptionWriteCheckedLength == kOptionCheckOffset - 1, "the units check all but the last byte");
}  // namespace

std::size_t FillOptionWriteRequest(std::span<std::uint8_t> message, const RequestSources& sources) {
  if (message.size() < kOptionWriteLength) return 0;
  PutRequestHeader(message, kCmdChip, kChipWriteOption, sources.Chip, kOptionPayloadLength);
  FillDeviceParameterBlock(message.subspan(kParameterBlockOffset), sources);
  const auto& config = sources.Config.Bytes;
  std::copy(config.begin(), config.end(), message.begin() + kConfigOffset);
  PutU16(message, kOptionCheckOffset, CheckWord(message.first(kOptionWriteCheckedLength)));
  return kOptionWriteLength;
}

std::size_t FillOptionReadRequest(std::span<std::uint8_t> message, const RequestSources& sources) {
  return FillChipCommandRequest(message, kCmdChip, kChipReadOption, sources);
}

}  // namespace tamselgp::link
