#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/serial_port.h"

namespace tamselgp::link {

inline constexpr int kChannelCount = 10;
inline constexpr std::uint8_t kPendingIdle = 240;
inline constexpr std::size_t kRxBufferSize = 8192;
inline constexpr std::size_t kFrameBufferSize = 6144;

/// One programmer unit's link: its serial port, its progress gauge and the state of the request it
/// awaits. Ten of them live for the whole run; their buffers are allocated once, with them.
struct ProgrammerChannel {
  platform::SerialPort* Port{nullptr};
  std::string PortName;
  std::uint8_t Identified{0};
  std::uint8_t PendingCommand{kPendingIdle};
  std::uint16_t ReplyWatchdog{0};
  std::array<std::uint8_t, kRxBufferSize> RxBuffer{};
  std::uint16_t RxCount{0};
  std::array<std::uint8_t, kFrameBufferSize> FrameBuffer{};
  std::array<std::uint8_t, kFrameBufferSize> WorkBuffer{};
  std::array<std::uint8_t, kFrameBufferSize> TxBuffer{};
  int Gauge{0};  // index of the channel's gauge in the window model
  std::uint16_t BlockTotal{0};
  std::uint16_t BlockCounter{0};
  std::uint8_t Busy{0};
  std::uint8_t AutoSequence{0};
  std::uint8_t TimedProgress{0};
  std::uint8_t Upgrading{1};
};

using ChannelArray = std::array<ProgrammerChannel, kChannelCount>;

/// The per-channel part of the start-up reset: flags and counts cleared, `Upgrading` set.
void ResetChannel(ProgrammerChannel& channel);

/// Closes the channel's port when it is open.
void CloseChannelPort(ProgrammerChannel& channel);

}  // namespace tamselgp::link
