/*
 * Drives the line loop both record readers share. It opens a regular file, numbers every line from
 * 1, sends lines too long for any record to the error handler as malformed, skips lines of fewer
 * than three characters, ends at the caller's stop line and passes the rest to the caller's
 * parser. A rejected line goes to the handler, whose answer decides whether reading goes on.
 */
#include "image/record_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileio/regular_file.h"
#include "fileio/utf8_path.h"
#include "image/text_lines.h"

namespace tamselgp::image {
std::string LineErrorText(int line, int code) {
  return "Line " + std::to_string(line) + " Data Error : " + std::to_string(code) + ".";
}

ReadFailure ReadRecordLines(const std::filesystem::path& path, const std::function<bool(std::string_view)>& stop,
                            const std::function<int(std::string_view)>& parse, const LineErrorHandler& onError) {
  const fileio::RegularFile opened = fileio::OpenRegularFile(path);
  if (!opened.file) return "Cannot open file \"" + fileio::Utf8Text(path) + "\". " + opened.error;
  int lineNumber = 0;
  // Returning false from this callback ends the loop.
  const bool read = ReadTextLines(opened.file.get(), [&](const TextLine& line) {
    ++lineNumber;
    if (line.tooLong) return onError(lineNumber, kRecordBadChecksum);  // malformed, as a line too short is
    // Short lines are skipped but still counted, so later line numbers stay true.
    if (line.text.size() < 3) return true;
    if (stop(line.text)) return false;
    const int code = parse(line.text);
    // An accepted line goes on; otherwise the handler's answer decides.
    return code == kRecordAccepted || onError(lineNumber, code);
  });
  if (!read) return "Read error in file \"" + fileio::Utf8Text(path) + "\". " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace tamselgp::image
