#include "link/firmware_packer.h"

#include "link/request_layout.h"

namespace tamselgp::link {
namespace {

constexpr std::uint8_t kPaddingByte = 0xFF;  // erased flash

std::uint8_t RandomByte(platform::Random& random) {
  return static_cast<std::uint8_t>(random.Below(256));
}

void PutRandom(std::span<std::uint8_t> bytes, platform::Random& random) {
  for (auto& byte : bytes) byte = RandomByte(random);
}

void PutHeader(std::span<std::uint8_t> file, std::size_t imageSize, platform::Random& random) {
  for (std::size_t i = 0; i < kFirmwareTag.size(); ++i) {
    file[i] = static_cast<std::uint8_t>(kFirmwareTag[i]) ^ kFirmwareTagMask;
  }
  PutRandom(file.subspan(kFirmwareTag.size(), kFirmwareKeyTableOffset - kFirmwareTag.size()), random);
  const std::uint16_t mask =
      static_cast<std::uint16_t>(file[kFirmwareWordMaskOffset] | file[kFirmwareWordMaskOffset + 1] << 8);
  PutU16(file, kFirmwareEndOffset, FirmwareEndFor(imageSize) ^ mask);
  PutU16(file, kFirmwarePayloadLengthOffset, static_cast<std::uint16_t>(imageSize) ^ mask);
}

/// Group g of the payload is XORed with K[4k], K[4k+1], K[4k], K[4k+1], k = g mod 1024: the loader's
/// descrambling, which XOR undoes.
void PutPayload(std::span<std::uint8_t> file, std::span<const std::uint8_t> image) {
  const auto key = [&](std::size_t i) -> std::uint8_t {
    return i < kFirmwareKeyTableSize ? file[kFirmwareKeyTableOffset + i] : 0;
  };
  const std::size_t stored = StoredPayloadLength(image.size());
  for (std::size_t at = 0; at < stored; ++at) {
    const std::size_t k = (at / 4) % kFirmwareKeyPeriod;
    const std::uint8_t plain = at < image.size() ? image[at] : kPaddingByte;
    file[kFirmwarePayloadOffset + at] = plain ^ key(at % 2 == 0 ? 4 * k : 4 * k + 1);
  }
}

}  // namespace

std::uint16_t FirmwareEndFor(std::size_t imageSize) {
  const std::size_t blocks = imageSize == 0 ? 1 : (imageSize + kFirmwareBlockSpan - 1) / kFirmwareBlockSpan;
  return static_cast<std::uint16_t>(kFirmwareStart + (blocks - 1) * kFirmwareEndUnit);
}

std::optional<std::vector<std::uint8_t>> PackFirmware(std::span<const std::uint8_t> image, platform::Random& random) {
  if (image.empty() || image.size() > kFirmwareMaxPayload) return std::nullopt;
  const std::size_t stored = StoredPayloadLength(image.size());
  std::vector<std::uint8_t> file(kFirmwareLayoutBytes + stored);
  PutHeader(file, image.size(), random);
  PutRandom(std::span(file).subspan(kFirmwareKeyTableOffset, kFirmwareKeyTableSize), random);
  PutPayload(file, image);
  const std::size_t summed = kFirmwarePayloadOffset + stored + kFirmwareTrailerLength;
  PutRandom(std::span(file).subspan(kFirmwarePayloadOffset + stored, kFirmwareTrailerLength), random);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < summed; ++i) sum += file[i];
  PutU32(file, summed, sum);
  return file;
}

}  // namespace tamselgp::link
