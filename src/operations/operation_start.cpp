// The start of an operation on a set of channels: what a command does to each channel before its starter.
#include "operations/engine_core.h"
#include "operations/operation_handlers.h"

namespace tamselgp::operations {
namespace {

constexpr std::string_view kHeldLine =
    "Not started: the unit is still held after its last chip passed; press again once it is released!";

}  // namespace

void EngineCore::Start(std::span<const int> channels, ChannelStarter starter, StartRule rule) {
  for (const int c : channels) {
    ChannelRecord& ch = Channel(c);
    // A running automatic sequence stops after its current step.
    if (rule.busy == StartRule::Busy::StopSequence) ch.AutoSequence = 0;
    if (ch.Busy && rule.busy != StartRule::Busy::Restart) {
      // A unit held after its last pass is not started: its line says so, and its gauge no longer shows
      // the last pass as though it were this press's.
      if (ch.SequenceSettled) {
        ChannelLine(kHeldLine, c);
        SetGaugeProgress(c, 0);
      }
      continue;
    }
    if (rule.clearReceive) ch.RxCount = 0;
    if (rule.sequence != StartRule::Sequence::Keep) ch.AutoSequence = rule.sequence == StartRule::Sequence::Run ? 1 : 0;
    starter(*this, c);
  }
}

void EngineCore::StartUpgrades(std::span<const int> channels) {
  for (const int c : channels) {
    ChannelRecord& ch = Channel(c);
    ch.AutoUpgradeSpent = false;
    ch.RxCount = 0;
    StartUpgrade(c);
  }
}

void EngineCore::StartUpgrade(int channel) {
  if (StartFirmwareUpgrade(*this, channel)) {
    Tell([channel](EngineObserver& observer) { observer.UpgradeStarted(channel); });
  }
}

}  // namespace tamselgp::operations
