#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "image/record_sink.h"

namespace tamselgp::image {

/// Result codes of one record line; 0 is accepted (also for ignored record types).
enum RecordCode : int {
  kRecordAccepted = 0,
  kRecordBadStart = 1,     // no ":" (Intel HEX) or "S" (S-record) at the start
  kRecordBadType = 2,      // S-record of type 4 or 6, or a type that is not a digit
  kRecordBadAddress = 3,   // Intel HEX type 02 or 04 with an address field other than 0000
  kRecordBadChecksum = 4,  // wrong record checksum, or a malformed line: shorter than its count requires,
                           // or longer than any record (kMaxLineChars)
  kRecordUnknownType = 5,  // Intel HEX type 06 or higher
};

/// Told of every rejected line (1-based line number, result code); returns true to go on reading,
/// false to abort the file.
using LineErrorHandler = std::function<bool(int line, int code)>;

/// "Line %d Data Error : %d." — the text of the error box for a rejected line.
std::string LineErrorText(int line, int code);

/// Why a file could not be read: the file system's message. Nothing when the file was read.
using ReadFailure = std::optional<std::string>;

/// The loop both text readers share: opens the file (regular files only), splits its lines, skips
/// lines shorter than three characters (they still count), stops at a line for which `stop` is true,
/// and hands every other line to `parse`; a non-zero code goes to `onError`, and so does a line too
/// long for any record, with code 4. Bytes stored before an abort stay stored.
ReadFailure ReadRecordLines(const std::filesystem::path& path, const std::function<bool(std::string_view)>& stop,
                            const std::function<int(std::string_view)>& parse, const LineErrorHandler& onError);

}  // namespace tamselgp::image
