#pragma once

// Station requests laid out by hand, byte by byte, for driving a simulated unit without the station's
// builders; and the unit's answers decoded with the station's codec.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "link/frame_codec.h"
#include "link/protocol.h"
#include "sim/simulated_unit.h"
#include "sim/unit_behaviour.h"
#include "support/link_frames.h"

namespace tamselgp::sim::test {

using testing::Frame;

inline void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value);
  Put16(bytes, at + 2, value >> 16);
}

// Area flags of the parameter block (offset 12): what the station asks to erase and program.
inline constexpr std::uint8_t kProgramDataFlag = link::kAreaProgramData;
inline constexpr std::uint8_t kEraseExtFlag = link::kAreaEraseExt;
inline constexpr std::uint8_t kEraseDataFlag = link::kAreaEraseData;
inline constexpr std::uint8_t kProgramExtFlag = link::kAreaProgramExt;
inline constexpr std::uint8_t kEveryAreaFlag = kProgramDataFlag | kEraseExtFlag | kEraseDataFlag | kProgramExtFlag;

/// The geometry and sums a device parameter block carries; by default every area is erased and programmed.
struct ParamFields {
  std::uint16_t mainKiB{16};
  std::uint32_t mainStart{0};
  std::uint32_t mainEnd{16 * 1024 - 1};
  std::uint16_t dataUnits{16};  // 256-byte units
  std::uint16_t extUnits{16};
  std::uint8_t interfaceFlags{0x04};
  std::uint8_t areaFlags{kEveryAreaFlag};
  std::uint8_t areaSummary{0};
  std::uint32_t mainSum{0};
  std::uint32_t extSum{0};
  std::uint32_t dataSum{0};
};

/// A 96-byte device parameter block.
inline Bytes ParamBlock(const ParamFields& f) {
  Bytes p(96, 0);
  p[1] = 1;  // family, series, chip index
  p[2] = 2;
  p[3] = 3;
  p[11] = f.interfaceFlags;
  p[12] = f.areaFlags;
  p[13] = f.areaSummary;
  Put16(p, 16, f.mainKiB);
  Put16(p, 20, f.mainStart >> 8);
  Put16(p, 22, f.mainEnd >> 8);
  Put16(p, 24, f.dataUnits);
  Put16(p, 26, f.extUnits);
  Put32(p, 64, f.mainSum);
  Put32(p, 68, f.extSum);
  Put32(p, 72, f.dataSum);
  return p;
}

/// Header (code, argument, target bytes 1 2 3, payload length), payload, check word over all of it.
inline Bytes Request(std::uint8_t code, std::uint16_t argument, const Bytes& payload) {
  Bytes r = {code, 0, 0, 1, 2, 3, 0, 0};
  Put16(r, 1, argument);
  Put16(r, 6, static_cast<std::uint32_t>(payload.size()));
  r.insert(r.end(), payload.begin(), payload.end());
  testing::AppendCheckWord(r);
  return r;
}

/// A chip command (0x93) with its sub-function and a parameter block of these fields.
inline Bytes Chip(std::uint16_t sub, const ParamFields& f = {}) {
  return Request(link::kCmdChip, sub, ParamBlock(f));
}

/// A unit's behaviour with one fault, named as tamselgp-sim's --fault names it.
inline UnitBehaviour With(std::string_view fault) {
  UnitBehaviour behaviour;
  EXPECT_TRUE(ApplyFault(fault, behaviour)) << fault;
  return behaviour;
}

inline Bytes Joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// Every message in what the unit wrote, in order.
inline std::vector<Bytes> Messages(const std::vector<Bytes>& writes) {
  Bytes in;
  for (const Bytes& w : writes) in.insert(in.end(), w.begin(), w.end());
  std::vector<Bytes> messages;
  std::size_t inLength = in.size();
  while (inLength > 0) {
    Bytes out(in.size());
    std::size_t outLength = 0;
    const std::size_t before = inLength;
    const std::uint8_t status = link::DecodeFrame(in, inLength, out, outLength);
    if (inLength == before) break;
    if (status == link::kStatusOk)
      messages.emplace_back(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(outLength));
  }
  return messages;
}

/// Sends one request to the unit and returns the messages it answers with.
inline std::vector<Bytes> Exchange(SimulatedUnit& unit, const Bytes& request) {
  return Messages(unit.Receive(Frame(request)));
}

}  // namespace tamselgp::sim::test
