// The unattended production run: the project named on the command line goes to every configured unit.

#include <algorithm>
#include <filesystem>

#include "app/station.h"

namespace tamselgp::app {

void Station::StartCommandLineDownload() {
  std::error_code error;
  if (!std::filesystem::exists(State.CommandLineProject, error)) {
    // A box, and in a command-line run the same text in the pane.
    prompter_.ShowMessage("File of " + State.CommandLineProject + " is not found!", platform::MessageKind::Plain);
    return;
  }
  // The file may have changed since start-up. A project that cannot be read now is never replaced by
  // whatever images happen to be loaded: a line must only program what the operator chose.
  if (!OpenProject(State.CommandLineProject)) {
    AppendInfo("The project could not be read: no download was started.");
    return;
  }
  // The settings go as the project restored them, with the tag of the last Download command (0 before any).
  FillDownloadFields(sources_);
  const int count = std::min<int>(State.ProgrammerCount, link::kChannelCount);
  for (int channel = 0; channel < count; ++channel) StartChannelDownload(channel);
}

}  // namespace tamselgp::app
