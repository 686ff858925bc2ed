#include "headless_station.h"

#include "fileio/regular_file.h"
#include "fileio/utf8_path.h"

namespace tamselgp::cli {

HeadlessStation::HeadlessStation(std::ostream& err) : prompter_(&err) {
  random_.SeedFromClock();
  station_ = std::make_unique<app::Station>(app::StationPorts{clock_, prompter_, random_, sleeper_, catalog_, {}});
}

HeadlessStation::~HeadlessStation() = default;

bool CheckReadable(const std::string& path, std::ostream& err) {
  // The readers' own check: a directory, device or FIFO is refused, and never waited on.
  const fileio::RegularFile opened = fileio::OpenRegularFile(fileio::PathFromUtf8(path));
  if (opened.file) return true;
  err << "tamselgp-cli: cannot open '" << path << "': " << opened.error << '\n';
  return false;
}

}  // namespace tamselgp::cli
