#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

namespace tamselgp::image {

/// Reads an object file's text lines as the record readers see them: a line ends at LF (so CR LF
/// ends it too), every CR is dropped, and the character 0x1A ends the file. A last line without LF
/// still counts. `onLine` returns false to stop reading. The result is false when reading failed.
bool ReadTextLines(std::FILE* file, const std::function<bool(std::string_view line)>& onLine);

}  // namespace tamselgp::image
