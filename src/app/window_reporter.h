#pragma once

#include <functional>
#include <utility>

#include "app/window_model.h"
#include "operations/channel_reporter.h"

namespace tamselgp::app {

/// What the station does with the engine's reports beyond the window: refreshing an area a read filled,
/// and keeping account of each operation's beginning and outcome.
struct ReporterHooks {
  std::function<void(link::TransferArea)> areaRead;
  std::function<void(int channel, operations::OperationKind kind)> operationBegan;
  std::function<void(int channel, const operations::OperationOutcome& outcome)> operationEnded;
};

/// The operations engine's reporting, shown in the main window: pane lines and the channels' gauges.
class WindowReporter final : public operations::ChannelReporter {
 public:
  WindowReporter(WindowModel& window, ReporterHooks hooks) : window_(window), hooks_(std::move(hooks)) {}

  void AppendInfo(std::string_view line) override { window_.Info().AppendInfo(line); }
  void AppendPlain(std::string_view line) override { window_.Info().AppendLine(line); }
  void SetGaugeMaximum(int gauge, int maximum) override { window_.SetGaugeMaximum(gauge, maximum); }
  void SetGaugeProgress(int gauge, int position) override { window_.SetGaugeProgress(gauge, position); }
  void SetGaugeColour(int gauge, GaugeColour colour) override { window_.SetGaugeColour(gauge, colour); }
  int GaugeMaximum(int gauge) const override { return window_.Gauge(gauge).maximum; }
  int GaugeProgress(int gauge) const override { return window_.Gauge(gauge).position; }
  void AreaRead(link::TransferArea area) override { hooks_.areaRead(area); }
  void OperationBegan(int channel, operations::OperationKind kind) override { hooks_.operationBegan(channel, kind); }
  void OperationEnded(int channel, const operations::OperationOutcome& outcome) override {
    hooks_.operationEnded(channel, outcome);
  }

 private:
  WindowModel& window_;
  ReporterHooks hooks_;
};

}  // namespace tamselgp::app
