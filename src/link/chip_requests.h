#pragma once

// The restart request and the chip command (0x93) with its sub-functions, and the generic builder of the
// 106-byte requests that carry the device parameter block alone.

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/request_sources.h"

namespace tamselgp::link {

inline constexpr std::size_t kRestartLength = 12;
inline constexpr std::size_t kChipCommandLength = 106;

/// The restart request: 0x8A, the tag "REST" 0xA8, payload length 2, two zero bytes, check word. The same
/// bytes for every channel and chip.
std::size_t FillRestartRequest(std::span<std::uint8_t> message);

/// A 106-byte request: the header with `code` and `argument`, payload length 96, the device parameter block
/// and the check word. For a read request (0x9B, 0x9C, 0x9D) the argument is a block number, and a block
/// whose 4,096 bytes would not fit its image is refused (0): its data could not be stored.
std::size_t FillChipCommandRequest(std::span<std::uint8_t> message, std::uint8_t code, std::uint16_t argument,
                                   const RequestSources& sources);

}  // namespace tamselgp::link
