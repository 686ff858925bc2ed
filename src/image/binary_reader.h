#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "image/record_sink.h"

namespace tamselgp::image {

/// Raw binary files contribute at most their first MiB.
inline constexpr std::uintmax_t kBinaryFileLimit = 0x100000;

/// Reads a raw binary file into the sink's main target from `position` on, adding every byte to the
/// sum. Returns end out: the (limited) length - 1, so 0xFFFFFFFF for an empty file, and also for a
/// file that cannot be opened or is not a regular file, which stores nothing and adds nothing.
std::uint32_t ReadBinaryFile(const std::filesystem::path& path, std::size_t position, RecordSink& sink);

}  // namespace tamselgp::image
