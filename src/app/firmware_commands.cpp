// The programmer firmware upgrade as the station runs it: the operator's command, the units that discovery
// finds in boot mode, and the search that follows once every channel in use has been upgraded.
#include <algorithm>
#include <vector>

#include "app/station.h"

namespace tamselgp::app {

void Station::UpgradeFirmware() {
  // Every found channel, identified or not, busy or not, and every unit left waiting for firmware after a
  // failed upgrade: the operator's command is how such a unit is tried again.
  std::vector<int> chosen;
  for (int channel = 0; channel < link::kChannelCount; ++channel) {
    if (channel < state_.FoundCount || engine_.AutoUpgradeSpent(channel)) chosen.push_back(channel);
  }
  if (!firmware_->Ready || chosen.empty()) {
    prompter_.ShowMessage("No Device is Connected!", platform::MessageKind::Plain);
    return;
  }
  engine_.StartUpgrades(chosen);
}

void Station::UpgradeStarted(int /*channel*/) {
  state_.FirmwareUpgrading = true;
}

void Station::RescanAfterUpgrades() {
  const int inUse = std::min<int>(state_.ProgrammerCount, link::kChannelCount);
  int upgraded = 0;
  for (int channel = 0; channel < inUse; ++channel) upgraded += Channel(channel).Upgrading == 0 ? 1 : 0;
  if (upgraded != state_.ProgrammerCount) return;
  state_.FirmwareUpgrading = false;
  // The units start their new firmware: give them time before they are asked who they are.
  ports_.sleeper.SleepMs(500);
  Rescan();
}

}  // namespace tamselgp::app
