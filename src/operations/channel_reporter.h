#pragma once

// What the operations engine says about each channel: lines of the information pane and the state of the
// channel's progress gauge. The station implements it over the window model; a headless front-end or a
// test implements it its own way.

#include <string_view>

#include "link/image_blocks.h"

namespace tamselgp::operations {

enum class GaugeColour { Blue, Red };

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
  virtual int GaugeMaximum(int gauge) const = 0;
  virtual int GaugeProgress(int gauge) const = 0;
  /// A read of the area from a chip has filled its image: the owner of the views refreshes them (and, for
  /// the main flash, counts the image as loaded). Nothing by default.
  virtual void AreaRead(link::TransferArea /*area*/) {}
};

}  // namespace tamselgp::operations
