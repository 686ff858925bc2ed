#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace tamselgp::image {

/// The formats an image area is saved in.
enum class SaveFormat { Binary, IntelHex, SRecord };

/// What saving one area writes: `bytes` bytes of `image`, a binary file from image index `binaryFrom`,
/// records from index `recordsFrom` numbered from `address`.
struct AreaSave {
  std::span<const std::uint8_t> image;
  std::size_t binaryFrom;
  std::uint32_t address;
  std::uint32_t recordsFrom;
  std::size_t bytes;
};

/// Writes every byte of the area to `file` in that format; false when the file could not be written
/// completely (it then keeps its old content).
bool SaveAreaFile(const std::filesystem::path& file, const AreaSave& save, SaveFormat format);

}  // namespace tamselgp::image
