#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string_view>

namespace tamselgp::image {

/// The longest line kept. No valid record comes near it: an S3 or Intel HEX record with 255 data
/// bytes has about 520 characters.
inline constexpr std::size_t kMaxLineChars = 1024;

/// One line as the record readers see it. A line longer than kMaxLineChars is handed over, without
/// its text, as soon as it passes the limit; the rest of it is skipped unstored.
struct TextLine {
  std::string_view text;
  bool tooLong{false};
};

/// Reads an object file's text lines: LF, CR and CR LF each end a line (CR LF is one line end), and
/// the character 0x1A ends the file. A last line without a line end still counts. `onLine` returns
/// false to stop reading. Memory stays bounded whatever the file holds. The result is false when
/// reading failed.
bool ReadTextLines(std::FILE* file, const std::function<bool(const TextLine& line)>& onLine);

}  // namespace tamselgp::image
