#pragma once

// The programmer firmware file "Kelvane.FWR" and the firmware image it is read into.
//
// File layout (offsets in the file, 16-bit values little-endian):
//   0     7     tag, each byte XOR kFirmwareTagMask
//   7     8     not interpreted
//   15    2     word mask W
//   17    2     firmware end XOR W
//   19    4     not interpreted (two words XOR W)
//   23    2     payload length XOR W
//   25    3290  key table K
//   3315  P     scrambled payload; P is the payload length rounded up to a multiple of 16
//   +P    876   not interpreted
//   +876  4     32-bit sum of every byte before it
// The payload is scrambled in groups of four bytes: group g is XORed with K[4k], K[4k+1], K[4k], K[4k+1]
// for k = g mod 1024, key positions from 3290 on counting as 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "link/protocol.h"

namespace tamselgp::link {

inline constexpr std::size_t kFirmwareWordMaskOffset = 15;
inline constexpr std::size_t kFirmwareEndOffset = 17;
inline constexpr std::size_t kFirmwarePayloadLengthOffset = 23;
inline constexpr std::size_t kFirmwareKeyTableOffset = 25;
inline constexpr std::size_t kFirmwareKeyTableSize = 3290;
inline constexpr std::size_t kFirmwarePayloadOffset = 3315;
inline constexpr std::size_t kFirmwareTrailerLength = 876;
inline constexpr std::size_t kFirmwareSumLength = 4;
/// The bytes of a file besides its payload: everything before it, the trailer and the sum.
inline constexpr std::size_t kFirmwareLayoutBytes =
    kFirmwarePayloadOffset + kFirmwareTrailerLength + kFirmwareSumLength;
/// The payload is descrambled in steps of 16 bytes; the key repeats every 1,024 groups of four.
inline constexpr std::size_t kFirmwareScrambleStep = 16;
inline constexpr std::size_t kFirmwareKeyPeriod = 1024;
/// The longest payload a file that fits the firmware image can store.
inline constexpr std::size_t kFirmwareMaxPayload =
    (kFirmwareImageSize - kFirmwareLayoutBytes) / kFirmwareScrambleStep * kFirmwareScrambleStep;

/// P: the payload length rounded up to whole steps of 16.
constexpr std::size_t StoredPayloadLength(std::size_t payloadLength) {
  return (payloadLength + kFirmwareScrambleStep - 1) / kFirmwareScrambleStep * kFirmwareScrambleStep;
}

/// The number of blocks an upgrade sends: (end - 4096) div 1024 + 1; 0 for an end below 4096.
constexpr int FirmwareBlockTotal(std::uint16_t end) {
  return end < kFirmwareStart ? 0 : (end - kFirmwareStart) / static_cast<int>(kFirmwareEndUnit) + 1;
}

/// The firmware the upgrades send, decided once at start-up.
struct FirmwareImage {
  std::array<std::uint8_t, kFirmwareImageSize> Bytes{};
  std::uint16_t End{0};            // FirmwareEnd
  std::uint16_t PayloadLength{0};  // FirmwarePayloadLength
  bool Ready{false};               // FirmwareReady: the file passed every check
};

/// The judgement of a firmware file, in the order of the checks.
enum class FirmwareVerdict {
  Accepted,
  Unreadable,     // missing, not a regular file, or a read error
  TooLong,        // more than the 65,536 bytes of the firmware image
  WrongTag,       // silent: the file is not a firmware file
  TooShort,       // fewer bytes than its layout needs (4195 + P)
  EndBelowStart,  // a firmware end below 4096
  TooManyBlocks,  // a firmware end that needs more than 32 blocks
  WrongSum,       // silent: the file is damaged
};

/// What reading a firmware file found; the header fields are those of the file as far as it holds them.
struct FirmwareCheck {
  FirmwareVerdict verdict{FirmwareVerdict::Unreadable};
  std::size_t fileSize{0};  // capped at 65,537 (one byte more than fits)
  std::string tag;          // the seven tag bytes unmasked
  std::uint16_t end{0};
  std::uint16_t payloadLength{0};
  int blockTotal{0};
  std::uint32_t storedSum{0};
  std::uint32_t computedSum{0};
  /// One line for the information pane when the file is refused; empty when it is accepted and for a
  /// wrong tag or sum, which are not reported.
  std::string refusal;
};

/// Reads the file through the image-file service, checks it and, when it passes, descrambles its payload
/// into `firmware.Bytes` (which first receives the file itself) and sets End, PayloadLength and Ready.
/// Ready is cleared otherwise. At most 65,537 bytes are read.
FirmwareCheck LoadFirmwareFile(const std::filesystem::path& fileName, FirmwareImage& firmware);

/// The readable text of a verdict: "accepted", "wrong tag", ...
std::string_view FirmwareVerdictName(FirmwareVerdict verdict);

}  // namespace tamselgp::link
