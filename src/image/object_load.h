#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_areas.h"
#include "image/memory_images.h"
#include "image/object_format.h"
#include "image/record_reader.h"

namespace tamselgp::image {

/// Where one object file goes. `image` takes a binary file, from index `binaryIndex` on, and the records of
/// the main area, at their address minus `base`; records of the data and ext areas go to their own images
/// (at their address minus the area's start).
struct LoadTarget {
  ImageKind image{ImageKind::Main};
  std::uint32_t base{0};
  std::size_t binaryIndex{0};
};

/// A record line the reader refused: its 1-based number and its result code (RecordCode).
struct BadLine {
  int line;
  int code;
  friend bool operator==(const BadLine&, const BadLine&) = default;
};

/// What loading one object file found; how it is shown is the caller's business.
struct ObjectLoadReport {
  ObjectFormat format{ObjectFormat::Binary};
  /// A record file: the lowest and highest data address (0xFFFFFFFF and 0 when it held no data). A
  /// binary file: 0 and its (limited) length - 1, 0xFFFFFFFF for an empty file or one that cannot be read.
  std::uint32_t firstAddress{0};
  std::uint32_t lastAddress{0};
  std::uint32_t fileSum{0};         // every data byte read, modulo 2^32
  std::vector<BadLine> badLines{};  // in the order they were met
  bool aborted{false};              // reading stopped at the last bad line
  ReadFailure failure{};            // a record file that could not be opened or read: the system's message
  bool dataMet{false};              // a record was routed to the data area
  bool extMet{false};               // a record was routed to the ext area
  std::size_t dropped{0};           // bytes whose index lay past their image
};

/// Reads one object file, its reader chosen by ObjectFormatOf, into the images as `areas` route it. Each
/// bad line is kept in the report and then put to `onBadLine` (true: go on reading, false: abort); without
/// a handler reading always goes on. Bytes stored before an abort or a failed read stay stored. A binary
/// file that cannot be read stores nothing and is no failure (its last address tells).
ObjectLoadReport LoadObjectFile(const std::string& path, MemoryImages& images, const ImageAreas& areas,
                                const LoadTarget& target, const LineErrorHandler& onBadLine = {});

}  // namespace tamselgp::image
