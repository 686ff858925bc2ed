#pragma once

// What the engine tells those who follow the channels beyond the pane and the gauges: the course of each
// operation, an area a read has filled, and the units discovery finds. Observers subscribe to the engine;
// they are told in the order they subscribed.

#include "link/image_blocks.h"
#include "operations/operation_outcome.h"

namespace tamselgp::operations {

class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  /// An operation began on the channel (its first step; later steps of it are not told).
  virtual void OperationBegan(int /*channel*/, OperationKind /*kind*/) {}
  /// The channel's operation has ended, once per operation: passed, failed or timed out. The channel is
  /// idle by then, except after a passed automatic sequence, which stays busy until supervision frees it.
  virtual void OperationEnded(int /*channel*/, const OperationOutcome& /*outcome*/) {}
  /// A read of the area from a chip has filled its image.
  virtual void AreaRead(link::TransferArea /*area*/) {}
  /// The unit on the channel answered the search with the expected identity (the channel's Identity).
  virtual void UnitFound(int /*channel*/) {}
  /// The unit on the channel sent its identity during an operation: it restarted, and the channel is no
  /// longer identified until a search finds it again.
  virtual void UnitRestarted(int /*channel*/) {}
  /// Something answered the search that is no unit of ours.
  virtual void UnitNotFound(int /*channel*/) {}
  /// A firmware upgrade started on the channel (the operator's, or discovery's for a unit in boot mode).
  virtual void UpgradeStarted(int /*channel*/) {}
};

}  // namespace tamselgp::operations
