#pragma once

// The per-channel protocol engine: it takes every frame of an identified unit, sends progress notices to
// the reporting and every reply to the handler that the channel's pending code selects, and reports the
// course of each channel's operation. Handlers are small functions grouped by operation family; the table
// that maps pending codes to them is the engine's own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "chip/chip_descriptor.h"
#include "link/programmer_channel.h"
#include "operations/channel_reporter.h"

namespace tamselgp::operations {

class OperationsEngine;

/// A reply handler: the checked reply's status byte and the channel; reply data is in its WorkBuffer.
using ReplyHandler = void (*)(OperationsEngine& engine, std::uint8_t status, int channel);

/// The handler of a pending code; codes without one of their own, idle included, get `OnIdleReply`.
ReplyHandler ReplyHandlerFor(link::PendingCode pending);

class OperationsEngine {
 public:
  OperationsEngine(link::ChannelArray& channels, const chip::ChipDescriptor& chip, ChannelReporter& reporter);

  link::ProgrammerChannel& Channel(int index) { return channels_.at(index); }
  const chip::ChipDescriptor& Chip() const { return chip_; }

  /// Decodes the frame in the channel's FrameBuffer and hands it on (an identified channel's frames).
  void DispatchReply(int channel, std::size_t frameLength);

  // Reporting: per-programmer lines, gauge states, status texts and the units' progress notices.
  void ChannelLine(std::string_view text, int channel);
  void BeginOperation(int value, bool blockProgress, int channel);
  void EndOperation(int channel, bool failed);
  void ReportStatus(std::uint8_t code, int channel);
  void HandleProgressNotice(std::span<const std::uint8_t> notice, int channel);

 private:
  link::ChannelArray& channels_;
  const chip::ChipDescriptor& chip_;
  ChannelReporter& reporter_;
};

/// A reply with no operation pending: the channel's operation ends as passed, without a line.
void OnIdleReply(OperationsEngine& engine, std::uint8_t status, int channel);

}  // namespace tamselgp::operations
