#pragma once

#include <ostream>
#include <string>

namespace tamselgp::cli {

/// True when the file is a regular file that can be opened for reading; otherwise reports why on `err`.
bool CheckReadable(const std::string& path, std::ostream& err);

}  // namespace tamselgp::cli
