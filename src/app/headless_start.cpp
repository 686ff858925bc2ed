// The start-up of a production run without a window.

#include "app/station.h"
#include "log/log_config_file.h"

namespace tamselgp::app {

void Station::StartHeadless(const HeadlessStart& start) {
  if (shown_) return;
  shown_ = true;
  // Command-line mode: boxes go to the pane too, a project opens without a box, and a log that cannot be
  // written is a pane line. No command-line project is set, so no search completes into a download.
  state_.CommandLineMode = true;
  state_.AppDir = WithTrailingSeparator(start.appDir);
  state_.DataDir = WithTrailingSeparator(start.dataDir.empty() ? start.appDir : start.dataDir);
  recorder_.UseFile(log::ProductionRecordPath(state_.DataDir));
  ports_.random.SeedFromClock();
  LoadLogConfig();
  InitLinkState();
  state_.MainFileSum = 0;
  state_.DataFileSum = 0;
  if (start.ports.empty()) {
    LoadPortList();
  } else {
    UsePortList(start.ports);
  }
  Notify(&StationObserver::GaugesInUseChanged);
  Greet();
}

}  // namespace tamselgp::app
