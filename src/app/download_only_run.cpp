/*
 * Builds the pane texts of a download-only run: the failure line with its numeric exit code, and
 * 1-based programmer numbers joined by commas and a final "and".
 */
#include "app/download_only_run.h"

namespace tamselgp::app {

std::string DownloadOnlyEndText(DownloadOnlyExit code, const std::string& reason) {
  return "The download-only run ends with exit code " + std::to_string(static_cast<int>(code)) + ": " + reason + ".";
}

std::string ProgrammersText(const std::vector<int>& channels) {
  std::string text = channels.size() == 1 ? "programmer " : "programmers ";
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (i > 0) text += i + 1 == channels.size() ? " and " : ", ";
    text += std::to_string(channels[i] + 1);
  }
  return text;
}

}  // namespace tamselgp::app
