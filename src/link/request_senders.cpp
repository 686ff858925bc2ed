/*
 * Turns each kind of request into bytes on the programmer's port. Every sender has a builder fill
 * the channel's WorkBuffer and return the message length. SendBuiltRequest then frames those bytes
 * into TxBuffer and writes the frame to Port. WorkBuffer and TxBuffer are shared by every sender
 * on the channel, so each call overwrites the request before it. The data flash and program
 * senders take their block from channel.BlockCounter, so the caller sets it before the call; the
 * main and extended block senders are given the block directly.
 */
#include "link/request_senders.h"

#include <span>

#include "link/chip_requests.h"
#include "link/download_requests.h"
#include "link/firmware_requests.h"
#include "link/frame_codec.h"
#include "link/option_requests.h"
#include "link/transfer_requests.h"

namespace tamselgp::link {

// A length of 0 means the builder refused the request. A length beyond WorkBuffer is refused too,
// which keeps first(messageLength) inside the buffer. Both give 0 without encoding anything.
std::size_t FrameRequest(ProgrammerChannel& channel, std::size_t messageLength) {
  if (messageLength == 0 || messageLength > channel.WorkBuffer.size()) return 0;
  return EncodeFrame(std::span(channel.WorkBuffer).first(messageLength), channel.TxBuffer);
}

std::size_t SendBuiltRequest(ProgrammerChannel& channel, std::size_t messageLength) {
  // The frame length is returned even when there is no port to write to, so a caller cannot tell
  // "built but not written" from "written".
  const std::size_t frameLength = FrameRequest(channel, messageLength);
  if (frameLength != 0 && channel.Port) channel.Port->Write(std::span(channel.TxBuffer).first(frameLength));
  return frameLength;
}

// The restart request needs no chip, settings or image data, so it takes no RequestSources.
std::size_t SendRestart(ProgrammerChannel& channel) {
  return SendBuiltRequest(channel, FillRestartRequest(channel.WorkBuffer));
}

// The key and channel number go straight to the builder; the rest of the configuration comes from
// `sources`.
std::size_t SendDownloadConfig(ProgrammerChannel& channel, std::uint16_t key, int channelNumber,
                               const RequestSources& sources) {
  return SendBuiltRequest(channel, FillDownloadConfigRequest(channel.WorkBuffer, key, channelNumber, sources));
}

std::size_t SendMainBlock(ProgrammerChannel& channel, std::uint16_t block, const RequestSources& sources) {
  return SendBuiltRequest(channel, FillDataBlockRequest(channel.WorkBuffer, TransferArea::Main, block, sources));
}

std::size_t SendExtBlock(ProgrammerChannel& channel, std::uint16_t block, const RequestSources& sources) {
  return SendBuiltRequest(channel, FillDataBlockRequest(channel.WorkBuffer, TransferArea::Ext, block, sources));
}

// The block number is read from BlockCounter at call time, not passed in.
std::size_t SendDataFlashBlock(ProgrammerChannel& channel, const RequestSources& sources) {
  return SendBuiltRequest(channel,
                          FillDataBlockRequest(channel.WorkBuffer, TransferArea::Data, channel.BlockCounter, sources));
}

std::size_t SendProgramMainBlock(ProgrammerChannel& channel, const RequestSources& sources) {
  return SendBuiltRequest(
      channel, FillProgramBlockRequest(channel.WorkBuffer, TransferArea::Main, channel.BlockCounter, sources));
}

std::size_t SendProgramExtBlock(ProgrammerChannel& channel, const RequestSources& sources) {
  return SendBuiltRequest(
      channel, FillProgramBlockRequest(channel.WorkBuffer, TransferArea::Ext, channel.BlockCounter, sources));
}

std::size_t SendProgramDataFlashBlock(ProgrammerChannel& channel, const RequestSources& sources) {
  return SendBuiltRequest(
      channel, FillProgramBlockRequest(channel.WorkBuffer, TransferArea::Data, channel.BlockCounter, sources));
}

// The code and argument are passed through unchecked, so the caller chooses a code the units
// accept.
std::size_t SendChipCommand(ProgrammerChannel& channel, std::uint8_t code, std::uint16_t argument,
                            const RequestSources& sources) {
  return SendBuiltRequest(channel, FillChipCommandRequest(channel.WorkBuffer, code, argument, sources));
}

std::size_t SendOptionWrite(ProgrammerChannel& channel, const RequestSources& sources) {
  return SendBuiltRequest(channel, FillOptionWriteRequest(channel.WorkBuffer, sources));
}

std::size_t SendOptionRead(ProgrammerChannel& channel, const RequestSources& sources) {
  return SendBuiltRequest(channel, FillOptionReadRequest(channel.WorkBuffer, sources));
}

// Firmware requests are built from the firmware image alone, so the random source is passed on its
// own instead of through RequestSources.
std::size_t SendFirmwareBlock(ProgrammerChannel& channel, std::uint16_t block, const FirmwareImage& firmware,
                              platform::Random& random) {
  return SendBuiltRequest(channel, FillFirmwareBlockRequest(channel.WorkBuffer, block, firmware, random));
}

std::size_t SendFirmwareFinish(ProgrammerChannel& channel) {
  return SendBuiltRequest(channel, FillFirmwareFinishRequest(channel.WorkBuffer));
}

}  // namespace tamselgp::link
