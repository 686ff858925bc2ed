// The unattended production run: the project named on the command line goes to every configured unit.

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <vector>

#include "app/station.h"
#include "fileio/utf8_path.h"

namespace tamselgp::app {

void Station::StartCommandLineDownload() {
  std::vector<int> channels(std::min<int>(state_.ProgrammerCount, link::kChannelCount));
  std::iota(channels.begin(), channels.end(), 0);
  if (!DownloadProject(state_.CommandLineProject, channels) && state_.DownloadOnlyMode) {
    EndDownloadOnlyRun(DownloadOnlyExit::ProjectError, "the project \"" + state_.CommandLineProject +
                                                           "\" is missing or cannot be read: no unit took a download");
  }
}

bool Station::DownloadProject(const std::string& path, std::span<const int> channels) {
  std::error_code error;
  if (!std::filesystem::exists(fileio::PathFromUtf8(path), error)) {
    // A box, and in a command-line run the same text in the pane.
    prompter_.ShowMessage("File of " + path + " is not found!", platform::MessageKind::Plain);
    return false;
  }
  // The file may have changed since start-up. A project that cannot be read now is never replaced by
  // whatever images happen to be loaded: a line must only program what the operator chose.
  if (!OpenProject(path)) {
    AppendInfo("The project could not be read: no download was started.");
    return false;
  }
  // The settings go as the project restored them, with the tag of the last Download command (0 before any).
  FillDownloadFields(sources_);
  for (int channel : channels) StartChannelDownload(channel);
  return true;
}

}  // namespace tamselgp::app
