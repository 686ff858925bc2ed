#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/image_areas.h"

namespace tamselgp::image {

/// Where the data records of one object file go, and what storing them has found: the routing of
/// each record by its first address, the file sum, the lowest and highest data address, and which of
/// the data and extended areas were met. No byte is stored outside its image: bytes whose index falls
/// past the image are counted in `dropped` and go nowhere else.
class RecordSink {
 public:
  RecordSink(const ImageAreas& areas, std::uint32_t mainBase, std::span<std::uint8_t> mainTarget,
             std::span<std::uint8_t> dataImage, std::span<std::uint8_t> extImage);

  /// One data record: `bytes` stand at `address`, `address` + 1, ... All of them are added to the
  /// file sum; they go to consecutive indexes of the image chosen by `address` alone.
  void Store(std::uint32_t address, std::span<const std::uint8_t> bytes);

  /// Bytes that belong to no address (a raw binary file): added to the sum and stored from `index`
  /// on in the main target.
  void StoreAt(std::size_t index, std::span<const std::uint8_t> bytes);

  std::uint32_t start{0xFFFFFFFF};  // lowest address of any data byte, 0xFFFFFFFF when none
  std::uint32_t end{0};             // highest address of any data byte, 0 when none
  std::uint32_t sum{0};             // every data byte read, modulo 2^32
  bool dataMet{false};              // a record was routed to the data area
  bool extMet{false};               // a record was routed to the extended area
  std::size_t dropped{0};           // bytes whose index lay outside their image

 private:
  void Copy(std::span<std::uint8_t> image, std::size_t index, std::span<const std::uint8_t> bytes);

  ImageAreas areas_;
  std::uint32_t mainBase_;
  std::span<std::uint8_t> mainTarget_;
  std::span<std::uint8_t> dataImage_;
  std::span<std::uint8_t> extImage_;
};

}  // namespace tamselgp::image
