#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/request_sources.h"

namespace tamselgp::link {

/// Where the block stands in a request: offset 8 everywhere but in the download configuration (12).
inline constexpr std::size_t kParameterBlockOffset = 8;

/// Writes the block into the first 96 bytes of `destination` (which must hold them), with two random
/// bytes of its own drawn anew. Returns false and writes nothing when `destination` is too short.
bool FillDeviceParameterBlock(std::span<std::uint8_t> destination, const RequestSources& sources);

}  // namespace tamselgp::link
