#pragma once

#include <string>

#include "log/production_record.h"
#include "operations/operation_outcome.h"

namespace tamselgp::app {

/// A front-end that follows the units' operations (the command-line production run): told of each
/// operation's beginning and, after the station has appended it to the production record, of its end.
class OperationListener {
 public:
  virtual ~OperationListener() = default;
  virtual void OperationBegan(int /*channel*/, operations::OperationKind /*kind*/) {}
  /// `entry` is the record line's content (port, identity, failure text ...), whether or not it could be
  /// written.
  virtual void OperationEnded(int channel, const operations::OperationOutcome& outcome,
                              const log::RecordEntry& entry) = 0;
  /// The shutdown ended the channel's running operation as interrupted (`entry.outcome` is "interrupted",
  /// `entry.error` the cause), and appended its record line.
  virtual void OperationInterrupted(int /*channel*/, const log::RecordEntry& /*entry*/) {}
  /// The record line of the channel's operation could not be written, for the reason `error` ("cannot
  /// append to 'PATH': reason"); told just before OperationEnded or OperationInterrupted.
  virtual void RecordNotWritten(int /*channel*/, const std::string& /*error*/) {}
};

}  // namespace tamselgp::app
