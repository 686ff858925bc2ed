#pragma once

// What the operations engine says about each channel, one way: lines of the information pane and the state
// of the channel's progress gauge. The engine never reads anything back; it keeps its own gauge state. The
// station implements it over the window model; a headless front-end or a test implements it its own way.

#include <string_view>

#include "operations/channel_record.h"

namespace tamselgp::operations {

class ChannelReporter {
 public:
  virtual ~ChannelReporter() = default;
  /// One line of the information pane, time-stamped by the receiver.
  virtual void AppendInfo(std::string_view line) = 0;
  /// One line exactly as given, without time stamp (indented details, empty separator lines).
  virtual void AppendPlain(std::string_view line) = 0;
  virtual void SetGaugeMaximum(int gauge, int maximum) = 0;
  virtual void SetGaugeProgress(int gauge, int position) = 0;
  virtual void SetGaugeColour(int gauge, GaugeColour colour) = 0;
};

}  // namespace tamselgp::operations
