#include "link/chip_requests.h"

#include <algorithm>
#include <optional>

#include "link/device_parameter_block.h"
#include "link/image_blocks.h"
#include "link/protocol.h"
#include "link/request_layout.h"

namespace tamselgp::link {

namespace {

constexpr std::uint16_t kRestartPayloadLength = 2;

std::optional<TransferArea> ReadArea(std::uint8_t code) {
  switch (code) {
    case kCmdReadMain:
      return TransferArea::Main;
    case kCmdReadExt:
      return TransferArea::Ext;
    case kCmdReadDataFlash:
      return TransferArea::Data;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::size_t FillRestartRequest(std::span<std::uint8_t> message) {
  if (message.size() < kRestartLength) return 0;
  message[0] = kCmdRestart;
  std::copy(kRestartTag.begin(), kRestartTag.end(), message.begin() + 1);
  PutU16(message, kPayloadLengthOffset, kRestartPayloadLength);
  PutU16(message, kPayloadOffset, 0);
  return CloseRequest(message, kPayloadOffset + kRestartPayloadLength);
}

std::size_t FillChipCommandRequest(std::span<std::uint8_t> message, std::uint8_t code, std::uint16_t argument,
                                   const RequestSources& sources) {
  if (message.size() < kChipCommandLength) return 0;
  if (const auto area = ReadArea(code); area && !BlockStart(sources.Images, sources.Chip, *area, argument)) return 0;
  PutRequestHeader(message, code, argument, sources.Chip, kDeviceParameterBlockSize);
  FillDeviceParameterBlock(message.subspan(kParameterBlockOffset), sources);
  return CloseRequest(message, kParameterBlockOffset + kDeviceParameterBlockSize);
}

}  // namespace tamselgp::link
