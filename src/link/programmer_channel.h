#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "link/protocol.h"
#include "platform/serial_port.h"

namespace tamselgp::link {

inline constexpr int kChannelCount = 10;

/// Loads of a channel's reply watchdog, in supervision ticks (30 ms). A step of an operation loads its
/// budget (operations/step_budget.h), of which kWatchdogOnStart is the fixed part; every complete frame of
/// the unit loads the step's budget again, bytes that make no frame load nothing.
inline constexpr std::uint16_t kWatchdogOnScan = 300;        // a search or the off-line start opens the ports
inline constexpr std::uint16_t kWatchdogOnStart = 500;       // a unit found; a block of a transfer done
inline constexpr std::uint16_t kWatchdogSettledHold = 1000;  // a passed automatic sequence holds its channel

// Buffer sizes. Every message of the protocol (at most kMaxMessageLength bytes, a 4,106-byte data reply
// among them) fits its buffers even when every one of its bytes is escaped: a frame that opens with a
// doubled delimiter and is followed by the trailer never needs more than kFrameSpan bytes of the stream.
/// One frame as cut from the stream: both delimiters and every byte escaped.
inline constexpr std::size_t kFrameBufferSize = 2 * kMaxMessageLength + 2;
/// Received bytes: two worst-case frames, each with a doubled opening delimiter and a trailer.
inline constexpr std::size_t kFrameSpan = kFrameBufferSize + 1 + kTrailerLength;
inline constexpr std::size_t kRxBufferSize = 2 * kFrameSpan;
/// A decoded frame never holds more bytes than the frame it came from; requests are built here too.
inline constexpr std::size_t kWorkBufferSize = kFrameBufferSize;
/// The frame of the longest request with every byte escaped, and its trailer.
inline constexpr std::size_t kTxBufferSize = 2 * kMaxMessageLength + kFrameOverhead;

/// One programmer unit's link: its serial port, its progress gauge and the state of the request it
/// awaits. Ten of them live for the whole run; their buffers are allocated once, with them.
struct ProgrammerChannel {
  platform::SerialPort* Port{nullptr};
  std::string PortName;
  std::uint8_t Identified{0};
  PendingCode PendingCommand{PendingCode::Idle};
  std::uint16_t ReplyWatchdog{0};
  std::array<std::uint8_t, kRxBufferSize> RxBuffer{};
  std::uint16_t RxCount{0};
  /// Receive events so far; the frames cut from one event's bytes share its number. A unit answers a
  /// request only after it has received it, so a reply can never answer a request sent while the same
  /// event's bytes were being handled.
  std::uint32_t ReceiveEvents{0};
  std::array<std::uint8_t, kFrameBufferSize> FrameBuffer{};
  std::array<std::uint8_t, kWorkBufferSize> WorkBuffer{};
  std::array<std::uint8_t, kTxBufferSize> TxBuffer{};
  int Gauge{0};  // index of the channel's gauge in the window model
  std::uint16_t BlockTotal{0};
  std::uint16_t BlockCounter{0};
  std::uint8_t Busy{0};
  std::uint8_t AutoSequence{0};
  std::uint8_t TimedProgress{0};
  std::uint8_t Upgrading{1};
  std::int32_t OkCount{0};  // chips the unit reported as passed since start-up; never reset
  std::int32_t NgCount{0};  // chips the unit reported as failed since start-up; never reset
};

static_assert(kRxBufferSize <= 0xFFFF, "RxCount is 16 bits");

using ChannelArray = std::array<ProgrammerChannel, kChannelCount>;
/// The port name of each channel, in channel order.
using PortNames = std::array<std::string, kChannelCount>;

/// The per-channel part of the start-up reset: flags and counts cleared, `Upgrading` set.
void ResetChannel(ProgrammerChannel& channel);

/// Closes the channel's port when it is open.
void CloseChannelPort(ProgrammerChannel& channel);

}  // namespace tamselgp::link
