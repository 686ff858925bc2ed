// The 30 ms supervision tick: the channels' gauges and watchdogs, and the end of an unattended
// download-only run.

#include <filesystem>

#include "app/station.h"
#include "fileio/atomic_file.h"
#include "fileio/utf8_path.h"

namespace tamselgp::app {
namespace {

constexpr std::string_view kResultFileText = "Download Success\r\n";

}  // namespace

void Station::Timer1Timer() {
  engine_.SupervisionTick();
  if (!State.DownloadOnlyMode || resultWritten_) return;
  // Not DownloadOkCount == FoundCount: that counts successes, and a unit that took the download twice
  // would stand in for one that refused it. Each found unit's own latest download must have passed.
  if (!latestDownloads_.EveryFoundUnitPassed()) return;
  WriteResultFile();
}

void Station::WriteResultFile() {
  std::string error;
  if (!fileio::WriteFileAtomically(fileio::PathFromUtf8(State.DataDir) / kResultFileName, kResultFileText, &error)) {
    // The supervising process waits for this file: say why once, and try again on every later tick.
    if (!resultFailureReported_) AppendInfo("Download Success, but " + error + "; retrying.");
    resultFailureReported_ = true;
    return;
  }
  resultWritten_ = true;
  SpdBtnExitClick();
}

}  // namespace tamselgp::app
