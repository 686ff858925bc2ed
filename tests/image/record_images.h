// Small fixtures shared by the object-file reader tests: blank images, a sink over them, chip areas.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "image/image_areas.h"
#include "image/record_sink.h"

namespace tamselgp::image::testing {

inline constexpr std::uint8_t kBlankByte = 0xFF;

/// Three blank images of the given sizes and a sink over them.
struct SinkImages {
  std::vector<std::uint8_t> main;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> ext;

  SinkImages(std::size_t mainSize, std::size_t dataSize = 0, std::size_t extSize = 0)
      : main(mainSize, kBlankByte), data(dataSize, kBlankByte), ext(extSize, kBlankByte) {}

  RecordSink Sink(const ImageAreas& areas, std::uint32_t mainBase = 0) {
    return RecordSink(areas, mainBase, main, data, ext);
  }
};

/// A chip with only a main area start..end.
inline ImageAreas MainArea(std::uint32_t start, std::uint32_t end) {
  return {.main = {start, end, true}, .data = {}, .ext = {}};
}

/// The areas chip selection gives an RH850 part with 1 MiB main and 64 KiB data flash.
inline ImageAreas Rh850Areas() {
  return {.main = {0, 0xFFFFF, true}, .data = {0xFF200000, 0xFF20FFFF, true}, .ext = {0x01000000, 0x01007FFF, true}};
}

/// The areas chip selection gives an RA part with 512 KiB main and 8 KiB data flash: no extended area.
inline ImageAreas RaAreas() {
  return {.main = {0, 0x7FFFF, true}, .data = {0x40100000, 0x40101FFF, true}, .ext = {0, 0, false}};
}

/// Bytes of an image that are not blank.
inline std::size_t SetBytes(std::span<const std::uint8_t> image) {
  return static_cast<std::size_t>(
      std::count_if(image.begin(), image.end(), [](std::uint8_t b) { return b != kBlankByte; }));
}

inline std::vector<std::uint8_t> RandomBytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(generator));
  return bytes;
}

inline std::string ToText(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tamselgp::image::testing
