#include "link/download_requests.h"

#include <algorithm>
#include <array>

#include "link/device_parameter_block.h"
#include "link/fixed_text.h"
#include "link/frame_codec.h"
#include "link/protocol.h"
#include "link/request_layout.h"

namespace tamselgp::link {

namespace {

constexpr std::array<std::uint8_t, 4> kDownloadTag = {'H', 'R', 'Z', 'W'};
constexpr std::size_t kConfigParameterOffset = 12;
constexpr std::size_t kSectionLength = 512;  // offsets 8 to 519, sent twice
constexpr std::size_t kCopyOffset = kScrambledFirst + kSectionLength;
constexpr std::size_t kChipConfigOffset = kCopyOffset + kSectionLength;
constexpr std::size_t kChipNameWidth = 16;
constexpr std::size_t kFileNameWidth = 48;

/// Check word of offsets 8 .. at - 1 at `at`, then the negated sum of 8 .. at + 1 behind it.
void CloseSection(std::span<std::uint8_t> message, std::size_t at) {
  PutU16(message, at, CheckWordRange(message, kScrambledFirst, at - 1));
  PutU16(message, at + 2, NegatedSum16(message, kScrambledFirst, at + 1));
}

/// Offsets 108 to 123: how this unit numbers the chips it programs.
void PutSerialNumbering(std::span<std::uint8_t> message, int channelNumber, const RequestSources& sources) {
  const auto& settings = sources.Settings;
  message[108] = settings.SerialFlags;
  message[109] = sources.ProjectOptionByte;
  message[110] = settings.SerialLength;
  message[111] = static_cast<std::uint8_t>(settings.SerialStep * sources.FoundCount);
  PutU32(message, 112, settings.SerialAddress);
  PutU32(message, 116, settings.SerialNumber + static_cast<std::uint32_t>(channelNumber) * settings.SerialStep);
  PutU32(message, 120, settings.QuantityLimit);
}

}  // namespace

bool FillDownloadConfigBlock(std::span<std::uint8_t> message, int channelNumber, const RequestSources& sources) {
  if (message.size() < kScrambledEnd) return false;
  std::copy(kDownloadTag.begin(), kDownloadTag.end(), message.begin() + kScrambledFirst);
  FillDeviceParameterBlock(message.subspan(kConfigParameterOffset), sources);
  PutSerialNumbering(message, channelNumber, sources);
  PutRandomBytes(message.subspan(124, 136), sources.Random);
  CloseSection(message, 260);
  PutFixedText(message.subspan(264, kChipNameWidth), sources.Chip.SelectedChipName);
  PutFixedText(message.subspan(280, kFileNameWidth), sources.ObjectFileName);
  PutRandomBytes(message.subspan(328, 64), sources.Random);
  PutU16(message, 392, sources.Sums.MainBinarySum);
  PutU16(message, 394, static_cast<std::uint16_t>(sources.MainFileSum));
  PutRandomBytes(message.subspan(396, 120), sources.Random);
  CloseSection(message, 516);
  const auto section = message.subspan(kScrambledFirst, kSectionLength);
  std::copy(section.begin(), section.end(), message.begin() + kCopyOffset);
  const auto& config = sources.Config.Bytes;
  std::copy(config.begin(), config.end(), message.begin() + kChipConfigOffset);
  return true;
}

void ScrambleDownloadConfig(std::span<std::uint8_t> message, std::uint16_t key) {
  const std::uint16_t mask = key ^ kScrambleMask;
  const std::size_t end = std::min(message.size(), kScrambledEnd) & ~std::size_t{1};
  for (std::size_t i = kScrambledFirst; i < end; i += 2) {
    message[i] ^= static_cast<std::uint8_t>(mask);
    message[i + 1] ^= static_cast<std::uint8_t>(mask >> 8);
  }
}

std::size_t FillDownloadConfigRequest(std::span<std::uint8_t> message, std::uint16_t key, int channelNumber,
                                      const RequestSources& sources) {
  if (message.size() < kDownloadConfigLength) return 0;
  PutRequestHeader(message, kCmdDownloadConfig, key, sources.Chip, kDownloadConfigPayloadLength);
  FillDownloadConfigBlock(message, channelNumber, sources);
  ScrambleDownloadConfig(message, key);
  return CloseRequest(message, kScrambledEnd);
}

std::size_t FillDataBlockRequest(std::span<std::uint8_t> message, TransferArea area, std::uint16_t block,
                                 const RequestSources& sources) {
  const auto data = ImageBlock(sources.Images, sources.Chip, area, block);
  if (data.empty() || message.size() < kDataBlockRequestLength) return 0;
  const std::uint8_t code = area == TransferArea::Ext ? kCmdExtDataBlock : kCmdMainDataBlock;
  const std::uint16_t argument =
      area == TransferArea::Data ? static_cast<std::uint16_t>(sources.Chip.MainFlashParam + block) : block;
  PutRequestHeader(message, code, argument, sources.Chip, kDataBlockLength);
  std::copy(data.begin(), data.end(), message.begin() + kPayloadOffset);
  return CloseRequest(message, kPayloadOffset + kDataBlockLength);
}

}  // namespace tamselgp::link
