#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "image/record_reader.h"
#include "image/record_sink.h"

namespace tamselgp::image {

/// The address bases of an Intel HEX file; both start at 0 with each file and stay in force.
struct HexAddressBases {
  std::uint32_t segment{0};  // type 02 value x 16
  std::uint32_t linear{0};   // type 04 value x 65536
};

/// One Intel HEX line (":" count address type data checksum); data records go to `sink`. Returns the
/// line's result code. A data record's bytes are stored before its checksum is checked.
int ParseHexRecord(std::string_view line, HexAddressBases& bases, RecordSink& sink);

/// Reads an Intel HEX file into `sink` (main base and main target are the sink's). Stops at
/// ":00000001FF" or ":00FFFF0101" written exactly so.
ReadFailure ReadHexFile(const std::filesystem::path& path, RecordSink& sink, const LineErrorHandler& onError);

}  // namespace tamselgp::image
