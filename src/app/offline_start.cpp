// The off-line start: every channel reopens its port afresh and its unit is told to restart, after which
// the units program on their own and what they send is discovery traffic until the next search.
#include <algorithm>

#include "app/station.h"
#include "link/request_senders.h"

namespace tamselgp::app {

void Station::StartOffLineProgram1Click() {
  AppendInfo("Start Off-Line Programming......");
  const std::vector<std::string> list = PortList();
  const int count = std::min<int>(State.ProgrammerCount, link::kChannelCount);
  portRefusals_ = {};
  for (int i = 0; i < count; ++i) {
    link::ProgrammerChannel& ch = Channel(i);
    engine_.AbandonOperation(i, "the units were restarted for off-line programming");
    ch.RxCount = 0;
    ch.Identified = 0;
    ch.Busy = 0;
    ch.ReplyWatchdog = link::kWatchdogOnScan;
    Window.SetGaugeProgress(ch.Gauge, 0);
    link::CloseChannelPort(ch);
    // A channel without an entry in the port list stays closed.
    if (i >= static_cast<int>(list.size()) || ch.Port == nullptr) continue;
    ch.PortName = list[static_cast<std::size_t>(i)];
    OpenChannelPort(i);
  }
  ports_.sleeper.SleepMs(50);
  const int restarts = std::min<int>(static_cast<int>(list.size()), count);
  for (int j = 0; j < restarts; ++j) {
    if (Channel(j).Port && Channel(j).Port->IsOpen()) link::SendRestart(Channel(j));
  }
}

void Station::FormKeyPress(char key) {
  // The Auto button is never disabled, so Space and Enter always run it; the key still reaches the
  // focused control.
  if (key == ' ' || key == '\r') SpdBtnAutoClick();
}

}  // namespace tamselgp::app
