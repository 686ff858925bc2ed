#pragma once

#include <string>

namespace tamselgp::image {

enum class ObjectFormat { IntelHex, SRecord, Binary };

/// The reader a file calls for, decided by its extension in any case, the same for every loading
/// command: ".HEX" and ".IHX" are Intel HEX; ".MOT", ".S19", ".S28", ".S37" and ".SREC" are
/// S-records; any other extension, and none, is a raw binary file.
ObjectFormat ObjectFormatOf(const std::string& path);

/// The extension of a file name: from the last "." of the name without its folder on, "" when it has none.
std::string ExtensionOf(const std::string& path);

}  // namespace tamselgp::image
