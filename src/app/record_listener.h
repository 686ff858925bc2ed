#pragma once

#include <string>

#include "log/production_record.h"
#include "operations/operation_outcome.h"

namespace tamselgp::app {

/// Who follows the production record (a front-end, a soak test): told of each record line after the
/// recorder has appended it, or failed to.
class RecordListener {
 public:
  virtual ~RecordListener() = default;
  /// `entry` is the record line's content (port, identity, failure text ...), whether or not it could be
  /// written.
  virtual void OperationEnded(int /*channel*/, const operations::OperationOutcome& /*outcome*/,
                              const log::RecordEntry& /*entry*/) {}
  /// The shutdown ended the channel's running operation as interrupted (`entry.outcome` is "interrupted",
  /// `entry.error` the cause), and appended its record line.
  virtual void OperationInterrupted(int /*channel*/, const log::RecordEntry& /*entry*/) {}
  /// The record line of the channel's operation could not be written, for the reason `error` ("cannot
  /// append to 'PATH': reason"); told just before OperationEnded or OperationInterrupted.
  virtual void RecordNotWritten(int /*channel*/, const std::string& /*error*/) {}
};

}  // namespace tamselgp::app
