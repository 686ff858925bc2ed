#include "image/binary_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "fileio/regular_file.h"

namespace tamselgp::image {
namespace {

constexpr std::size_t kChunk = 1024;
constexpr std::uint32_t kNothingRead = 0xFFFFFFFF;

}  // namespace

std::uint32_t ReadBinaryFile(const std::filesystem::path& path, std::size_t position, RecordSink& sink) {
  const fileio::RegularFile opened = fileio::OpenRegularFile(path);
  if (!opened.file) return kNothingRead;
  const auto length = static_cast<std::size_t>(std::min(opened.size, kBinaryFileLimit));
  std::array<std::uint8_t, kChunk> chunk;
  for (std::size_t done = 0; done < length;) {
    const std::size_t got = std::fread(chunk.data(), 1, std::min(kChunk, length - done), opened.file.get());
    if (got == 0) break;  // a failed read ends reading
    sink.StoreAt(position + done, std::span<const std::uint8_t>(chunk.data(), got));
    done += got;
  }
  return static_cast<std::uint32_t>(length) - 1;
}

}  // namespace tamselgp::image
