// The 30 ms supervision tick: the channels' gauges and watchdogs, and the end of an unattended
// download-only run.

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/station.h"
#include "fileio/atomic_file.h"
#include "fileio/utf8_path.h"

namespace tamselgp::app {
namespace {

constexpr std::string_view kResultFileText = "Download Success\r\n";

/// What the channels in use say of a download-only run, from the latest downloads' account.
struct RunAccount {
  std::vector<int> missing;                             // not found by the last search
  std::vector<int> pending;                             // found; no download begun, or one still running
  std::vector<int> failed;                              // found; the latest download failed or timed out
  std::vector<std::pair<int, std::string>> unrecorded;  // found; the download's record line was not written
};

RunAccount AccountOf(const LatestDownloads& downloads, int channelsInUse) {
  RunAccount account;
  for (int c = 0; c < channelsInUse; ++c) {
    if (!downloads.IsFound(c)) {
      account.missing.push_back(c);
      continue;
    }
    switch (downloads.Latest(c)) {
      case LatestDownloads::Download::None:
      case LatestDownloads::Download::Running:
        account.pending.push_back(c);
        break;
      case LatestDownloads::Download::Failed:
        account.failed.push_back(c);
        break;
      case LatestDownloads::Download::Passed:
        break;
    }
    if (!downloads.RecordError(c).empty()) account.unrecorded.emplace_back(c, downloads.RecordError(c));
  }
  return account;
}

}  // namespace

void Station::SupervisionTick() {
  engine_.SupervisionTick();
  if (state_.DownloadOnlyMode && !downloadOnlyEnd_) SuperviseDownloadOnlyRun();
}

void Station::SuperviseDownloadOnlyRun() {
  const int inUse = std::min<int>(state_.ProgrammerCount, link::kChannelCount);
  const RunAccount account = AccountOf(latestDownloads_, inUse);
  if (inUse > 0 && account.missing.empty() && account.pending.empty()) {
    // Every configured unit was found and its latest download has ended. Not DownloadOkCount ==
    // FoundCount: that counts successes, and a unit that took the download twice would stand in for one
    // that refused it.
    if (!account.unrecorded.empty()) {
      const auto& [channel, error] = account.unrecorded.front();
      return EndDownloadOnlyRun(
          DownloadOnlyExit::FileError,
          "the production record line of the download of " + ProgrammersText({channel}) + " was not written: " + error);
    }
    if (!account.failed.empty()) {
      return EndDownloadOnlyRun(DownloadOnlyExit::UnitFailed,
                                "the download failed on " + ProgrammersText(account.failed));
    }
    return WriteResultFile();
  }
  // Still waiting: for the units to answer the search, or for their downloads. A unit at work ends by its
  // step budget; the wait with none at work is bounded here.
  for (int c = 0; c < link::kChannelCount; ++c) {
    if (Channel(c).Busy) {
      patienceTicks_ = 0;
      return;
    }
  }
  if (state_.ScanPending) return;  // the first search has not been sent yet
  if (PortList().empty()) {
    return EndDownloadOnlyRun(DownloadOnlyExit::UnitsNotFound, "no port to search for programmers on");
  }
  // A unit without a port, or behind one that did not open, cannot answer: the pane has said why, and
  // nothing is waited for.
  const std::size_t ports = PortList().size();
  const bool noneCanAnswer =
      !account.missing.empty() && std::all_of(account.missing.begin(), account.missing.end(), [&](int c) {
        return static_cast<std::size_t>(c) >= ports || !Channel(c).PortRefusal.empty();
      });
  if (!noneCanAnswer && ++patienceTicks_ < kDownloadOnlyPatienceTicks) return;
  if (!account.missing.empty()) {
    const std::string why =
        noneCanAnswer ? (account.missing.size() == 1 ? "its port did not open" : "their ports did not open")
                      : "no answer to the search within " + std::to_string(kDownloadOnlyPatienceSeconds) + " s";
    return EndDownloadOnlyRun(DownloadOnlyExit::UnitsNotFound,
                              ProgrammersText(account.missing) + " of " + std::to_string(inUse) + " not found: " + why);
  }
  EndDownloadOnlyRun(DownloadOnlyExit::UnitFailed, ProgrammersText(account.pending) + " took no download within " +
                                                       std::to_string(kDownloadOnlyPatienceSeconds) + " s");
}

void Station::WriteResultFile() {
  std::string error;
  if (!fileio::WriteFileAtomically(fileio::PathFromUtf8(state_.DataDir) / kResultFileName, kResultFileText, &error)) {
    // The supervising process waits for this file: say why, and end with the truth.
    return EndDownloadOnlyRun(DownloadOnlyExit::FileError, "every unit took the download, but " + error);
  }
  downloadOnlyEnd_ = DownloadOnlyExit::Success;
  Exit();
}

void Station::EndDownloadOnlyRun(DownloadOnlyExit code, const std::string& reason) {
  if (downloadOnlyEnd_) return;
  downloadOnlyEnd_ = code;
  AppendInfo(DownloadOnlyEndText(code, reason));
  Exit();
}

}  // namespace tamselgp::app
