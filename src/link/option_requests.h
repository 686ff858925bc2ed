#pragma once

// The option and configuration transfer: writing the chip configuration block into the chips and asking
// for a chip's configuration.

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/request_sources.h"

namespace tamselgp::link {

inline constexpr std::size_t kOptionWriteLength = 1130;

/// 0x93 with sub-function 0x0035: header (payload length 1120), device parameter block, the 1,024 bytes of
/// the chip configuration block at offsets 104 to 1127, then the check word at 1128. The units check the
/// first 1,127 bytes only, so the word covers offsets 0 to 1126 and the last configuration byte stays out.
std::size_t FillOptionWriteRequest(std::span<std::uint8_t> message, const RequestSources& sources);

/// 0x93 with sub-function 0x0055: the 106-byte chip command.
std::size_t FillOptionReadRequest(std::span<std::uint8_t> message, const RequestSources& sources);

}  // namespace tamselgp::link
