#include "sim/request_view.h"

#include "link/frame_codec.h"
#include "link/protocol.h"

namespace tamselgp::sim {
namespace {

bool IsOptionWrite(std::span<const std::uint8_t> message) {
  return message.size() > 3 && message[0] == link::kCmdChip && Word16(message, 1) == link::kChipWriteOption;
}

}  // namespace

std::uint16_t Word16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::uint32_t Word32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return Word16(bytes, offset) | (static_cast<std::uint32_t>(Word16(bytes, offset + 2)) << 16);
}

AreaRange ParamView::Range(ChipArea area) const {
  switch (area) {
    case ChipArea::Main: {
      // Addresses travel as bits 8 to 23; the end field names the last 256-byte page.
      const std::size_t start =
          static_cast<std::size_t>(Word16(block_, link::kParamMainStart)) * link::kAreaAddressUnit;
      const std::size_t end = static_cast<std::size_t>(Word16(block_, link::kParamMainEnd)) * link::kAreaAddressUnit +
                              link::kAreaAddressUnit - 1;
      return end < start ? AreaRange{start, 0} : AreaRange{start, end - start + 1};
    }
    case ChipArea::Ext:
      return {0, static_cast<std::size_t>(Word16(block_, link::kParamExtUnits)) * link::kAreaAddressUnit};
    case ChipArea::Data:
      break;
  }
  return {0, static_cast<std::size_t>(Word16(block_, link::kParamDataUnits)) * link::kAreaAddressUnit};
}

bool ParamView::Erases(ChipArea area) const {
  return area == ChipArea::Main ||
         (AreaFlags() & (area == ChipArea::Ext ? link::kAreaEraseExt : link::kAreaEraseData)) != 0;
}

bool ParamView::Programs(ChipArea area) const {
  return area == ChipArea::Main ||
         (AreaFlags() & (area == ChipArea::Ext ? link::kAreaProgramExt : link::kAreaProgramData)) != 0;
}

std::uint32_t ParamView::ImageSum(ChipArea area) const {
  switch (area) {
    case ChipArea::Main:
      return Word32(block_, link::kParamMainVerifySum);
    case ChipArea::Ext:
      return Word32(block_, link::kParamExtVerifySum);
    case ChipArea::Data:
      break;
  }
  return Word32(block_, link::kParamDataVerifySum);
}

std::optional<ParamView> RequestView::Param() const {
  if (payload.size() < link::kDeviceParameterBlockSize) return std::nullopt;
  return ParamView(payload.first(link::kDeviceParameterBlockSize));
}

std::span<const std::uint8_t> RequestView::AfterParam() const {
  return payload.size() < link::kDeviceParameterBlockSize ? std::span<const std::uint8_t>{}
                                                          : payload.subspan(link::kDeviceParameterBlockSize);
}

std::optional<RequestView> ReadRequest(std::span<const std::uint8_t> message) {
  if (message.size() < link::kHeaderLength + link::kCheckWordLength) return std::nullopt;
  const std::size_t length = Word16(message, link::kPayloadLengthOffset);
  if (message.size() != link::kHeaderLength + length + link::kCheckWordLength) return std::nullopt;
  return RequestView{message[0], Word16(message, 1), message.subspan(link::kPayloadOffset, length)};
}

bool RequestCheckWordMatches(std::span<const std::uint8_t> message) {
  const std::size_t n = message.size();
  if (n < link::kMinimumMessageLength + link::kCheckWordLength) return false;
  const std::size_t covered =
      IsOptionWrite(message) && n == link::kOptionWriteCheckedLength + 1 + link::kCheckWordLength
          ? link::kOptionWriteCheckedLength
          : n - link::kCheckWordLength;
  return link::CheckWord(message.first(covered)) == Word16(message, n - link::kCheckWordLength);
}

}  // namespace tamselgp::sim
