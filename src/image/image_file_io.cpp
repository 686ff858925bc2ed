// The binary file functions of the image-file service: saving an image range and opening a file.
#include <cstdio>

#include "fileio/file_handle.h"
#include "fileio/regular_file.h"
#include "image/byte_range.h"
#include "image/image_file_service.h"
#include "image/record_writer.h"

namespace tamselgp::image {

bool DoSaveBufferToBinFileRT(const std::filesystem::path& fileName, std::span<const std::uint8_t> buffer,
                             std::uint32_t start, std::uint32_t end) {
  RecordWriter out(fileName);
  if (!out.IsOpen()) return false;
  // The range is clamped, so an end past the buffer stops at its last byte, and an empty range
  // writes an empty file; success then rests on Close.
  const std::span<const std::uint8_t> range = ClampedRange(buffer, start, end);
  out.AppendBytes(range.data(), range.size());
  return out.Close();
}

bool DoOpenBinFileQuoRT(const std::filesystem::path& fileName, std::span<std::uint8_t> buffer, std::uint32_t& sizeOut) {
  sizeOut = 0;
  const fileio::RegularFile opened = fileio::OpenRegularFile(fileName);
  if (!opened.file) return false;
  // A file longer than the buffer is cut at the buffer's size; the rest is never read, and sizeOut
  // counts only the bytes placed.
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), opened.file.get());
  sizeOut = static_cast<std::uint32_t>(got);
  // A short read at end of file still counts as success; only a stream error fails.
  return std::ferror(opened.file.get()) == 0;
}

}  // namespace tamselgp::image
