#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace tamselgp::image {

// The image-file service: image checksums, and saving and opening image files.
//
// Start and End are inclusive indexes into the buffer. The functions never read outside the buffer:
// End is clamped to the buffer's last byte, and an empty buffer or a Start beyond the (clamped) End
// gives the checksum of no bytes (0xFFFF for the CRC, 0 for the sum).

/// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR) of
/// buffer[start..end]; "123456789" gives 0x29B1. Table-driven, one table look-up per byte.
std::uint16_t GetQuorixCheckSumRT(std::span<const std::uint8_t> buffer, std::uint32_t start, std::uint32_t end);

/// 32-bit arithmetic sum (modulo 2^32) of the bytes buffer[start..end].
std::uint32_t GetBinaryCheckSumRT(std::span<const std::uint8_t> buffer, std::uint32_t start, std::uint32_t end);

/// Writes buffer[start..end] as a raw binary file. True when every byte reached the file.
bool DoSaveBufferToBinFileRT(const std::filesystem::path& fileName, std::span<const std::uint8_t> buffer,
                             std::uint32_t start, std::uint32_t end);

/// Writes buffer[start..end] as an Intel HEX file, buffer[i] standing at baseAddress + i.
bool DoSaveBufferToHexFileRT(const std::filesystem::path& fileName, std::span<const std::uint8_t> buffer,
                             std::uint32_t baseAddress, std::uint32_t start, std::uint32_t end);

/// Writes buffer[start..end] as a Motorola S-record file, buffer[i] standing at baseAddress + i.
bool DoSaveBufferToMotFileRT(const std::filesystem::path& fileName, std::span<const std::uint8_t> buffer,
                             std::uint32_t baseAddress, std::uint32_t start, std::uint32_t end);

/// Fills buffer from offset 0 with the bytes of the file, at most the buffer's size; sizeOut is the
/// number of bytes placed (0 for a missing file). False when the file cannot be opened or read, or is
/// not a regular file.
bool DoOpenBinFileQuoRT(const std::filesystem::path& fileName, std::span<std::uint8_t> buffer, std::uint32_t& sizeOut);

}  // namespace tamselgp::image
