#pragma once

// The block transfers between an image and a chip: program requests (0x95, 0x96, 0x99) carry the device
// parameter block and 4,096 image bytes; read requests (0x9B, 0x9C, 0x9D) ask for 4,096 bytes. Data and
// extended flash blocks are numbered from 0 here. A block outside its image is refused (0).

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/image_blocks.h"
#include "link/request_sources.h"

namespace tamselgp::link {

inline constexpr std::size_t kProgramBlockLength = 4202;

std::uint8_t ProgramCode(TransferArea area);
std::uint8_t ReadCode(TransferArea area);

std::size_t FillProgramBlockRequest(std::span<std::uint8_t> message, TransferArea area, std::uint16_t block,
                                    const RequestSources& sources);

std::size_t FillReadBlockRequest(std::span<std::uint8_t> message, TransferArea area, std::uint16_t block,
                                 const RequestSources& sources);

}  // namespace tamselgp::link
