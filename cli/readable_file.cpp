#include "readable_file.h"

#include "fileio/regular_file.h"
#include "fileio/utf8_path.h"

namespace tamselgp::cli {

bool CheckReadable(const std::string& path, std::ostream& err) {
  // The readers' own check: a directory, device or FIFO is refused, and never waited on.
  const fileio::RegularFile opened = fileio::OpenRegularFile(fileio::PathFromUtf8(path));
  if (opened.file) return true;
  err << "tamselgp-cli: cannot open '" << path << "': " << opened.error << '\n';
  return false;
}

}  // namespace tamselgp::cli
