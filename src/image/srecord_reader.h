#pragma once

#include <filesystem>
#include <string_view>

#include "image/record_reader.h"
#include "image/record_sink.h"

namespace tamselgp::image {

/// One Motorola S-record line ("S" type count address data checksum); S1, S2 and S3 data go to
/// `sink` before their checksum is checked. Returns the line's result code.
int ParseSRecord(std::string_view line, RecordSink& sink);

/// Reads an S-record file into `sink`. There is no stop record: every line is read.
ReadFailure ReadSRecordFile(const std::filesystem::path& path, RecordSink& sink, const LineErrorHandler& onError);

}  // namespace tamselgp::image
