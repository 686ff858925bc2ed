#pragma once

#include <functional>
#include <utility>

#include "app/window_model.h"
#include "operations/channel_reporter.h"

namespace tamselgp::app {

/// The operations engine's reporting, shown in the main window: pane lines and the channels' gauges.
class WindowReporter final : public operations::ChannelReporter {
 public:
  /// `areaRead` is told of every area a read from a chip has filled.
  WindowReporter(WindowModel& window, std::function<void(link::TransferArea)> areaRead)
      : window_(window), areaRead_(std::move(areaRead)) {}

  void AppendInfo(std::string_view line) override { window_.Info().AppendInfo(line); }
  void AppendPlain(std::string_view line) override { window_.Info().AppendLine(line); }
  void SetGaugeMaximum(int gauge, int maximum) override { window_.SetGaugeMaximum(gauge, maximum); }
  void SetGaugeProgress(int gauge, int position) override { window_.SetGaugeProgress(gauge, position); }
  void SetGaugeColour(int gauge, GaugeColour colour) override { window_.SetGaugeColour(gauge, colour); }
  int GaugeMaximum(int gauge) const override { return window_.Gauge(gauge).maximum; }
  int GaugeProgress(int gauge) const override { return window_.Gauge(gauge).position; }
  void AreaRead(link::TransferArea area) override { areaRead_(area); }

 private:
  WindowModel& window_;
  std::function<void(link::TransferArea)> areaRead_;
};

}  // namespace tamselgp::app
