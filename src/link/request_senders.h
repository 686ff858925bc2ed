#pragma once

// The senders: each builds its request in the channel's WorkBuffer, frames it into the channel's TxBuffer
// and hands the frame to the channel's port. They return the frame length, 0 when nothing was built (a
// block outside its image) and so nothing sent. Whether the port took the frame is not looked at: a request
// that was not sent shows up as a missing reply. No sender touches PendingCommand.

#include <cstddef>
#include <cstdint>

#include "link/firmware_file.h"
#include "link/programmer_channel.h"
#include "link/request_sources.h"

namespace tamselgp::link {

/// Frames WorkBuffer[0 .. messageLength) into TxBuffer; returns the frame length (0 for an empty message).
std::size_t FrameRequest(ProgrammerChannel& channel, std::size_t messageLength);

/// Frames the built request and writes it to the channel's port, when it has one.
std::size_t SendBuiltRequest(ProgrammerChannel& channel, std::size_t messageLength);

std::size_t SendRestart(ProgrammerChannel& channel);
std::size_t SendDownloadConfig(ProgrammerChannel& channel, std::uint16_t key, int channelNumber,
                               const RequestSources& sources);
std::size_t SendMainBlock(ProgrammerChannel& channel, std::uint16_t block, const RequestSources& sources);
std::size_t SendExtBlock(ProgrammerChannel& channel, std::uint16_t block, const RequestSources& sources);
/// The data flash block of the channel's BlockCounter.
std::size_t SendDataFlashBlock(ProgrammerChannel& channel, const RequestSources& sources);
/// Program requests for the channel's BlockCounter.
std::size_t SendProgramMainBlock(ProgrammerChannel& channel, const RequestSources& sources);
std::size_t SendProgramExtBlock(ProgrammerChannel& channel, const RequestSources& sources);
std::size_t SendProgramDataFlashBlock(ProgrammerChannel& channel, const RequestSources& sources);
/// 0x93 with a sub-function, or a read request 0x9B, 0x9C, 0x9D with a block number.
std::size_t SendChipCommand(ProgrammerChannel& channel, std::uint8_t code, std::uint16_t argument,
                            const RequestSources& sources);
std::size_t SendOptionWrite(ProgrammerChannel& channel, const RequestSources& sources);
std::size_t SendOptionRead(ProgrammerChannel& channel, const RequestSources& sources);
/// One block of the firmware upgrade, its mask and filler drawn from `random`.
std::size_t SendFirmwareBlock(ProgrammerChannel& channel, std::uint16_t block, const FirmwareImage& firmware,
                              platform::Random& random);
std::size_t SendFirmwareFinish(ProgrammerChannel& channel);

}  // namespace tamselgp::link
