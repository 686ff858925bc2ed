/*
 * Builds the block transfer requests for the main, extended and data flash areas. A program
 * request is laid out as header, device parameter block, one image block and check word: bytes
 * 0–7, 8–103, 104–4199 and 4200–4201, 4202 in all. A read request is an ordinary chip command
 * whose argument is the block number.
 */
#include "link/transfer_requests.h"

#include <algorithm>

#include "link/chip_requests.h"
#include "link/device_parameter_block.h"
#include "link/protocol.h"
#include "link/request_layout.h"

namespace tamselgp::link {

namespace {
constexpr std::size_t kProgramDataOffset = kParameterBlockOffset + kDeviceParameterBlockSize;  // 104
constexpr std::uint16_t kProgramPayloadLength = kDeviceParameterBlockSize + kDataBlockLength;  // 4192
}  // namespace

// Main leaves the switch by `break` and shares the final return, so any value not listed also gets
// the main program code.
std::uint8_t ProgramCode(TransferArea area) {
  switch (area) {
    case TransferArea::Data:
      return kCmdProgramDataFlash;
    case TransferArea::Ext:
      return kCmdProgramExt;
    case TransferArea::Main:
      break;
  }
  return kCmdProgramMain;
}

std::uint8_t ReadCode(TransferArea area) {
  switch (area) {
    case TransferArea::Data:
      return kCmdReadDataFlash;
    case TransferArea::Ext:
      return kCmdReadExt;
    case TransferArea::Main:
      break;
  }
  return kCmdReadMain;
}

std::size_t FillProgramBlockRequest(std::span<std::uint8_t> message, TransferArea area, std::uint16_t block,
                                    const RequestSources& sources) {
  const auto data = ImageBlock(sources.Images, sources.Chip, area, block);
  // Refused (0) when the block lies outside its image or the buffer is shorter than the 4202 bytes
  // the request fills.
  if (data.empty() || message.size() < kProgramBlockLength) return 0;
  PutRequestHeader(message, ProgramCode(area), block, sources.Chip, kProgramPayloadLength);
  FillDeviceParameterBlock(message.subspan(kParameterBlockOffset), sources);
  std::copy(data.begin(), data.end(), message.begin() + kProgramDataOffset);
  // The check word covers the header, the parameter block and the data, so it is written at 104 +
  // 4096 = 4200.
  return CloseRequest(message, kProgramDataOffset + kDataBlockLength);
}

// The area only picks the code; the block number travels as the command's 16-bit argument.
std::size_t FillReadBlockRequest(std::span<std::uint8_t> message, TransferArea area, std::uint16_t block,
                                 const RequestSources& sources) {
  return FillChipCommandRequest(message, ReadCode(area), block, sources);
}

}  // namespace tamselgp::link
