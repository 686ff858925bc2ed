#include "image/record_reader.h"
#include "image/file_handle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/text_lines.h"

namespace tamselgp::image {
std::string LineErrorText(int line, int code) {
  return "Line " + std::to_string(line) + " Data Error : " + std::to_string(code) + ".";
}

ReadFailure ReadRecordLines(const std::filesystem::path& path, const std::function<bool(std::string_view)>& stop,
                            const std::function<int(std::string_view)>& parse, const LineErrorHandler& onError) {
  const FileHandle file = OpenFile(path, "rb");
  if (!file) return "Cannot open file \"" + path.string() + "\". " + std::strerror(errno);
  int lineNumber = 0;
  const bool read = ReadTextLines(file.get(), [&](std::string_view line) {
    ++lineNumber;
    if (line.size() < 3) return true;
    if (stop(line)) return false;
    const int code = parse(line);
    return code == kRecordAccepted || onError(lineNumber, code);
  });
  if (!read) return "Read error in file \"" + path.string() + "\". " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace tamselgp::image
