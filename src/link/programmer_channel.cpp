#include "link/programmer_channel.h"

namespace tamselgp::link {

void ResetChannel(ProgrammerChannel& channel) {
  channel.Identified = 0;
  channel.AutoSequence = 0;
  channel.Busy = 0;
  channel.Upgrading = 1;
  channel.BlockTotal = 0;
  channel.BlockCounter = 0;
  channel.RxCount = 0;
}

void CloseChannelPort(ProgrammerChannel& channel) {
  if (channel.Port && channel.Port->IsOpen()) channel.Port->Close();
}

}  // namespace tamselgp::link
