// The programmer firmware upgrade as the station runs it: the operator's command, the units that discovery
// finds in boot mode, and the search that follows once every channel in use has been upgraded.
#include <algorithm>
#include <vector>

#include "app/station.h"

namespace tamselgp::app {

void Station::DoFirmwareUpgrade1Click() {
  // Every found channel, identified or not, busy or not, and every unit left waiting for firmware after a
  // failed upgrade: the operator's command is how such a unit is tried again.
  std::vector<int> chosen;
  for (int channel = 0; channel < link::kChannelCount; ++channel) {
    if (channel < State.FoundCount || engine_.AutoUpgradeSpent(channel)) chosen.push_back(channel);
  }
  if (!Firmware().Ready || chosen.empty()) {
    prompter_.ShowMessage("No Device is Connected!", platform::MessageKind::Plain);
    return;
  }
  engine_.StartUpgrades(chosen);
}

void Station::UpgradeStarted(int /*channel*/) {
  State.FirmwareUpgrading = true;
}

void Station::RescanAfterUpgrades() {
  const int inUse = std::min<int>(State.ProgrammerCount, link::kChannelCount);
  int upgraded = 0;
  for (int channel = 0; channel < inUse; ++channel) upgraded += Channel(channel).Upgrading == 0 ? 1 : 0;
  if (upgraded != State.ProgrammerCount) return;
  State.FirmwareUpgrading = false;
  // The units start their new firmware: give them time before they are asked who they are.
  ports_.sleeper.SleepMs(500);
  BitBtnFindDevClick();
}

}  // namespace tamselgp::app
