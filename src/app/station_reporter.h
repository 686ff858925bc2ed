#pragma once

#include <functional>
#include <string_view>

#include "app/operator_log.h"
#include "operations/channel_reporter.h"

namespace tamselgp::app {

/// The operations engine's reporting as the station keeps it: pane lines into the operator log; a gauge
/// change is passed on (`gaugeChanged`), the gauge itself being the channel's as the engine keeps it.
class StationReporter final : public operations::ChannelReporter {
 public:
  StationReporter(OperatorLog& log, std::function<void(int gauge)> gaugeChanged)
      : log_(log), gaugeChanged_(std::move(gaugeChanged)) {}

  void AppendInfo(std::string_view line) override { log_.AppendInfo(line); }
  void AppendPlain(std::string_view line) override { log_.AppendLine(line); }
  void SetGaugeMaximum(int gauge, int /*maximum*/) override { gaugeChanged_(gauge); }
  void SetGaugeProgress(int gauge, int /*position*/) override { gaugeChanged_(gauge); }
  void SetGaugeColour(int gauge, operations::GaugeColour /*colour*/) override { gaugeChanged_(gauge); }

 private:
  OperatorLog& log_;
  std::function<void(int)> gaugeChanged_;
};

}  // namespace tamselgp::app
