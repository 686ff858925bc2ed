// The loads of the channels' reply watchdogs: each step loads its budget, and every complete frame of the
// unit loads it again (the count-down and the time-out are the supervision tick's, supervision.cpp).

#include "operations/engine_core.h"
#include "operations/step_budget.h"

namespace tamselgp::operations {

void EngineCore::LoadWatchdog(int channel, std::uint16_t load) {
  Channel(channel).WatchdogLoad = load;
  Channel(channel).ReplyWatchdog = load;
}

void EngineCore::LoadStepBudget(int channel) {
  LoadWatchdog(channel, StepBudget(Channel(channel).PendingCommand, Chip(), Settings()));
}

void EngineCore::ReloadWatchdog(int channel) {
  Channel(channel).ReplyWatchdog = Channel(channel).WatchdogLoad;
}

}  // namespace tamselgp::operations
