// The off-line start: every channel reopens its port afresh and its unit is told to restart, after which
// the units program on their own and what they send is discovery traffic until the next search.
#include <algorithm>

#include "app/station.h"

namespace tamselgp::app {

void Station::StartOffLine() {
  AppendInfo("Start Off-Line Programming......");
  const std::vector<std::string> list = PortList();
  const int count = std::min<int>(state_.ProgrammerCount, link::kChannelCount);
  engine_.ClearPortRefusals();
  for (int i = 0; i < count; ++i) {
    engine_.ResetChannel(i, "the units were restarted for off-line programming");
    // A channel without an entry in the port list stays closed.
    if (i >= static_cast<int>(list.size()) || Channel(i).Port == nullptr) continue;
    engine_.OpenPort(i, list[static_cast<std::size_t>(i)]);
  }
  ports_.sleeper.SleepMs(50);
  const int restarts = std::min<int>(static_cast<int>(list.size()), count);
  for (int j = 0; j < restarts; ++j) {
    if (Channel(j).Port && Channel(j).Port->IsOpen()) engine_.SendRestart(j);
  }
}

}  // namespace tamselgp::app
