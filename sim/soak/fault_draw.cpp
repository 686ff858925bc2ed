#include "soak/fault_draw.h"

#include <array>

namespace tamselgp::soak {
namespace {

using sim::UnitOp;

/// The unit operations the station's commands reach.
constexpr std::array<UnitOp, 14> kStationOps = {
    UnitOp::Download,    UnitOp::DownloadBlock, UnitOp::Restart,       UnitOp::BlankCheck,     UnitOp::Erase,
    UnitOp::Program,     UnitOp::Verify,        UnitOp::VerifyArea,    UnitOp::Read,           UnitOp::Checksums,
    UnitOp::OptionWrite, UnitOp::OptionRead,    UnitOp::FirmwareBlock, UnitOp::FirmwareFinish,
};
/// The operations whose replies carry data, which the bare-reply and short-reply faults leave out.
constexpr std::array<UnitOp, 6> kDataReplyOps = {
    UnitOp::BlankCheck, UnitOp::Verify, UnitOp::VerifyArea, UnitOp::Read, UnitOp::Checksums, UnitOp::OptionRead,
};
/// The slowest a drawn unit is: its flash work stays within the station's budgets, which allow about five
/// times the typical times.
constexpr int kMaxSlowFactor = 4;
constexpr std::array<sim::ChipArea, 3> kAreas = {sim::ChipArea::Main, sim::ChipArea::Ext, sim::ChipArea::Data};

template <typename T, std::size_t N>
T Pick(std::mt19937& random, const std::array<T, N>& choices) {
  return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

std::uint8_t DrawRefusalCode(std::mt19937& random) {
  for (;;) {
    const auto code = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 255)(random));
    if (IsRefusalCode(code)) return code;
  }
}

/// Applies one fault, chosen by `which`, and names its kind.
void ApplyOne(std::mt19937& random, int which, FaultDraw& draw) {
  sim::UnitBehaviour& b = draw.behaviour;
  switch (which) {
    case 0:
      b.noise = true;
      return draw.kinds.push_back("noise");
    case 1:
      b.chunked = true;
      return draw.kinds.push_back("chunked");
    case 2:
      b.garbageFrame = true;
      return draw.kinds.push_back("garbage-frame");
    case 3:
      b.badCheckWord = true;
      return draw.kinds.push_back("bad-check");
    case 4:
      b.lostReplyOp = Pick(random, kStationOps);
      return draw.kinds.push_back("lost-reply");
    case 5:
      b.statusOp = Pick(random, kStationOps);
      b.statusCode = DrawRefusalCode(random);
      return draw.kinds.push_back("status");
    case 6:
      b.hangUpAfterFrames = std::uniform_int_distribution<int>(1, 40)(random);
      return draw.kinds.push_back("hangup-after");
    case 7:
      b.verifyMismatch = Pick(random, kAreas);
      return draw.kinds.push_back("verify-mismatch");
    case 8:
      b.noticeFail = true;
      return draw.kinds.push_back("notice-fail");
    case 9:
      b.bareReplyOp = Pick(random, kDataReplyOps);
      return draw.kinds.push_back("bare-reply");
    case 10:
      b.shortReplyOp = Pick(random, kDataReplyOps);
      return draw.kinds.push_back("short-reply");
    case 11:
      b.duplicateReplies = true;
      return draw.kinds.push_back("duplicate-reply");
    case 12:
      // Up to four times the typical flash times: slow, but within every step's budget on any chip.
      b.slowFactor = std::uniform_int_distribution<int>(1, kMaxSlowFactor)(random);
      return draw.kinds.push_back("slow");
    default:
      b.silent = true;
      return draw.kinds.push_back("silent");
  }
}

}  // namespace

bool IsRefusalCode(std::uint8_t code) {
  return code != 0x06;
}

FaultDraw DrawFaults(std::mt19937& random) {
  FaultDraw draw;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  if (chance(random) < 0.12) {
    draw.swapChip = true;
    draw.notBlankChip = chance(random) < 0.5;
  }
  if (chance(random) < 0.45) return draw;
  // Silence is rare: a silent unit costs a whole watchdog period and a rescan.
  std::discrete_distribution<int> kind({10, 10, 6, 5, 8, 8, 4, 6, 3, 5, 5, 4, 4, 1});
  const int count = chance(random) < 0.3 ? 2 : 1;
  for (int i = 0; i < count; ++i) ApplyOne(random, kind(random), draw);
  return draw;
}

}  // namespace tamselgp::soak
