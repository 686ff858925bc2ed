#pragma once

// The requests of a download: the download configuration that opens it and the data blocks of the main,
// data and extended flash images. Each fills a message buffer and returns the message length, or 0 when
// nothing was built (a buffer too short, a block outside its image).

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/image_blocks.h"
#include "link/request_sources.h"

namespace tamselgp::link {

inline constexpr std::size_t kDownloadConfigPayloadLength = 2048;
inline constexpr std::size_t kDownloadConfigLength = 2058;
inline constexpr std::size_t kDataBlockRequestLength = 4106;
/// The scrambled part of the download configuration: offsets 8 to 2055.
inline constexpr std::size_t kScrambledFirst = 8;
inline constexpr std::size_t kScrambledEnd = 2056;

/// Writes offsets 8 to 2055 of the download configuration (unscrambled): the tag, the device parameter
/// block, the serial number settings of unit `channelNumber` (0 to 9), the names, the sums, the copy of
/// the 512-byte section and the chip configuration block. False when `message` is shorter than 2,056 bytes.
bool FillDownloadConfigBlock(std::span<std::uint8_t> message, int channelNumber, const RequestSources& sources);

/// XORs each little-endian 16-bit word of offsets 8 to 2055 with (key XOR kScrambleMask); the same call
/// undoes it.
void ScrambleDownloadConfig(std::span<std::uint8_t> message, std::uint16_t key);

/// The whole download configuration request (2,058 bytes): header with the key in clear, the scrambled
/// block, the check word over the scrambled bytes.
std::size_t FillDownloadConfigRequest(std::span<std::uint8_t> message, std::uint16_t key, int channelNumber,
                                      const RequestSources& sources);

/// A data block request (4,106 bytes): 0x55 for main and data flash, 0x5A for extended flash; the data
/// flash argument continues after the main flash blocks (MainFlashParam + block).
std::size_t FillDataBlockRequest(std::span<std::uint8_t> message, TransferArea area, std::uint16_t block,
                                 const RequestSources& sources);

}  // namespace tamselgp::link
