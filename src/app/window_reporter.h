#pragma once

#include "app/window_model.h"
#include "operations/channel_reporter.h"

namespace tamselgp::app {

/// The operations engine's reporting, shown in the main window: pane lines and the channels' gauges.
class WindowReporter final : public operations::ChannelReporter {
 public:
  explicit WindowReporter(WindowModel& window) : window_(window) {}

  void AppendInfo(std::string_view line) override { window_.Info().AppendInfo(line); }
  void AppendPlain(std::string_view line) override { window_.Info().AppendLine(line); }
  void SetGaugeMaximum(int gauge, int maximum) override { window_.SetGaugeMaximum(gauge, maximum); }
  void SetGaugeProgress(int gauge, int position) override { window_.SetGaugeProgress(gauge, position); }
  void SetGaugeColour(int gauge, GaugeColour colour) override { window_.SetGaugeColour(gauge, colour); }

 private:
  WindowModel& window_;
};

}  // namespace tamselgp::app
