#include "link/firmware_file.h"

#include <algorithm>
#include <span>
#include <vector>

#include "fileio/utf8_path.h"
#include "image/image_file_service.h"

namespace tamselgp::link {
namespace {

static_assert(kFirmwareTag.find(static_cast<char>(kFirmwareTagMask)) == std::string_view::npos,
              "a tag character equal to the mask would be stored as 0, which reads back as 0");

/// One byte more than the firmware image holds: a file that fills it tells a file that is too long.
constexpr std::size_t kReadLimit = kFirmwareImageSize + 1;

/// The file's bytes; offsets past its end read as 0, so a short file's header can still be shown.
class FileBytes {
 public:
  explicit FileBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Size() const { return bytes_.size(); }
  std::uint8_t At(std::size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
  std::uint16_t Word(std::size_t offset) const { return static_cast<std::uint16_t>(At(offset) | At(offset + 1) << 8); }
  std::uint32_t Word32(std::size_t offset) const {
    return static_cast<std::uint32_t>(Word(offset)) | static_cast<std::uint32_t>(Word(offset + 2)) << 16;
  }
  /// The key byte at position i of the key table; positions from 3290 on count as 0.
  std::uint8_t Key(std::size_t i) const { return i < kFirmwareKeyTableSize ? At(kFirmwareKeyTableOffset + i) : 0; }

 private:
  std::span<const std::uint8_t> bytes_;
};

std::string UnmaskedTag(const FileBytes& file) {
  std::string tag;
  for (std::size_t i = 0; i < kFirmwareTag.size(); ++i) {
    const std::uint8_t stored = file.At(i);
    tag += static_cast<char>(stored == 0 ? 0 : stored ^ kFirmwareTagMask);
  }
  return tag;
}

/// The header fields and the sums, read whatever the verdict will be.
void ReadHeader(const FileBytes& file, FirmwareCheck& check) {
  check.tag = UnmaskedTag(file);
  const std::uint16_t mask = file.Word(kFirmwareWordMaskOffset);
  check.end = static_cast<std::uint16_t>(file.Word(kFirmwareEndOffset) ^ mask);
  check.payloadLength = static_cast<std::uint16_t>(file.Word(kFirmwarePayloadLengthOffset) ^ mask);
  check.blockTotal = FirmwareBlockTotal(check.end);
  const std::size_t summed = kFirmwarePayloadOffset + StoredPayloadLength(check.payloadLength) + kFirmwareTrailerLength;
  if (file.Size() < summed + kFirmwareSumLength) return;
  check.storedSum = file.Word32(summed);
  for (std::size_t i = 0; i < summed; ++i) check.computedSum += file.At(i);
}

std::string Refused(std::string_view name, const std::string& why) {
  return "Firmware file \"" + std::string(name) + "\" refused: " + why + ".";
}

/// The verdict and, for a refusal, its line.
void Judge(const FileBytes& file, std::string_view name, FirmwareCheck& check) {
  using V = FirmwareVerdict;
  const std::size_t needed = kFirmwareLayoutBytes + StoredPayloadLength(check.payloadLength);
  if (file.Size() > kFirmwareImageSize) {
    check.verdict = V::TooLong;
    check.refusal =
        Refused(name, "longer than the " + std::to_string(kFirmwareImageSize) + " bytes of the firmware image");
  } else if (check.tag != kFirmwareTag) {
    check.verdict = V::WrongTag;
  } else if (file.Size() < needed) {
    check.verdict = V::TooShort;
    check.refusal = Refused(name, std::to_string(file.Size()) + " bytes, fewer than the " + std::to_string(needed) +
                                      " its payload length " + std::to_string(check.payloadLength) + " needs");
  } else if (check.end < kFirmwareStart) {
    check.verdict = V::EndBelowStart;
    check.refusal = Refused(name, "firmware end " + std::to_string(check.end) + " lies below the firmware start " +
                                      std::to_string(kFirmwareStart));
  } else if (check.blockTotal > kFirmwareMaxBlocks) {
    check.verdict = V::TooManyBlocks;
    check.refusal =
        Refused(name, "firmware end " + std::to_string(check.end) + " needs " + std::to_string(check.blockTotal) +
                          " blocks, more than the " + std::to_string(kFirmwareMaxBlocks) + " of the firmware image");
  } else if (check.storedSum != check.computedSum) {
    check.verdict = V::WrongSum;
  } else {
    check.verdict = V::Accepted;
  }
}

/// The image receives the file, then the descrambled payload over it from offset 0. The payload is read
/// from the file, never from the image, so nothing the descrambling writes is read again.
void Descramble(const FileBytes& file, std::span<const std::uint8_t> raw, std::uint16_t payloadLength,
                FirmwareImage& firmware) {
  std::copy(raw.begin(), raw.end(), firmware.Bytes.begin());
  const std::size_t stored = StoredPayloadLength(payloadLength);
  for (std::size_t at = 0; at < stored; at += 4) {
    const std::size_t k = (at / 4) % kFirmwareKeyPeriod;
    const std::uint8_t a = file.Key(4 * k);
    const std::uint8_t c = file.Key(4 * k + 1);
    for (std::size_t t = 0; t < 4; ++t) {
      firmware.Bytes.at(at + t) = file.At(kFirmwarePayloadOffset + at + t) ^ (t % 2 == 0 ? a : c);
    }
  }
}

}  // namespace

FirmwareCheck LoadFirmwareFile(const std::filesystem::path& fileName, FirmwareImage& firmware) {
  firmware.Ready = false;
  FirmwareCheck check;
  const std::string name = fileio::Utf8Text(fileName.filename());
  std::vector<std::uint8_t> raw(kReadLimit);
  std::uint32_t size = 0;
  if (!image::DoOpenBinFileQuoRT(fileName, raw, size)) {
    check.refusal = Refused(name, "it cannot be read as a regular file");
    return check;
  }
  raw.resize(size);
  const FileBytes file(raw);
  check.fileSize = size;
  ReadHeader(file, check);
  Judge(file, name, check);
  if (check.verdict != FirmwareVerdict::Accepted) return check;
  Descramble(file, raw, check.payloadLength, firmware);
  firmware.End = check.end;
  firmware.PayloadLength = check.payloadLength;
  firmware.Ready = true;
  return check;
}

std::string_view FirmwareVerdictName(FirmwareVerdict verdict) {
  switch (verdict) {
    case FirmwareVerdict::Accepted:
      return "accepted";
    case FirmwareVerdict::Unreadable:
      return "unreadable";
    case FirmwareVerdict::TooLong:
      return "too long";
    case FirmwareVerdict::WrongTag:
      return "wrong tag";
    case FirmwareVerdict::TooShort:
      return "too short";
    case FirmwareVerdict::EndBelowStart:
      return "end below start";
    case FirmwareVerdict::TooManyBlocks:
      return "too many blocks";
    case FirmwareVerdict::WrongSum:
      return "wrong sum";
  }
  return "unknown";
}

}  // namespace tamselgp::link
