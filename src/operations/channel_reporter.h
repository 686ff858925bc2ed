#pragma once

// What the operations engine says about each channel: lines of the information pane, the state of the
// channel's progress gauge, and the beginning and outcome of each operation. The station implements it over the window
// model; a headless front-end or a test implements it its own way.

#include <string_view>

#include "link/image_blocks.h"
#include "operations/operation_outcome.h"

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
  /// An operation began on an idle channel (its first step; later steps of it are not told). Nothing by
  /// default.
  virtual void OperationBegan(int /*channel*/, OperationKind /*kind*/) {}
  /// The channel's operation has ended, once per operation: passed, failed or timed out. The channel is
  /// idle by then, except after a passed automatic sequence, which stays busy until supervision frees it.
  /// Nothing by default.
  virtual void OperationEnded(int /*channel*/, const OperationOutcome& /*outcome*/) {}
};

}  // namespace tamselgp::operations
