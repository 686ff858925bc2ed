#include "sim/unit_operations.h"

#include <algorithm>
#include <array>
#include <utility>

#include "link/frame_codec.h"
#include "link/protocol.h"

namespace tamselgp::sim {
namespace {

constexpr std::size_t kProgramPayload = link::kDeviceParameterBlockSize + link::kDataBlockLength;
constexpr std::size_t kOptionWritePayload = link::kDeviceParameterBlockSize + kChipConfigSize;
constexpr std::array<ChipArea, 3> kAreas = {ChipArea::Main, ChipArea::Ext, ChipArea::Data};
/// The flag bit of an area in blank check and verify replies.
constexpr std::uint8_t AreaBit(ChipArea area) {
  switch (area) {
    case ChipArea::Main:
      return link::kReplyAreaMain;
    case ChipArea::Ext:
      return link::kReplyAreaExt;
    case ChipArea::Data:
      return link::kReplyAreaData;
  }
  return 0;
}

void PutWord32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

ChipArea AreaOfCommand(std::uint8_t code) {
  switch (code) {
    case link::kCmdProgramExt:
    case link::kCmdReadExt:
      return ChipArea::Ext;
    case link::kCmdProgramDataFlash:
    case link::kCmdReadDataFlash:
      return ChipArea::Data;
    default:
      return ChipArea::Main;
  }
}

}  // namespace

Bytes& DownloadedImages::Of(ChipArea area) {
  return area == ChipArea::Main ? main : area == ChipArea::Ext ? ext : data;
}

const Bytes& DownloadedImages::Of(ChipArea area) const {
  return area == ChipArea::Main ? main : area == ChipArea::Ext ? ext : data;
}

UnitOperations::UnitOperations(const UnitBehaviour& behaviour) : behaviour_(behaviour), bootMode_(behaviour.boot) {
  InsertChip(behaviour_.notBlank);
}

void UnitOperations::InsertChip(bool notBlank) {
  chip_.Erase(true);  // a fresh chip, without allocating another 8 MiB
  if (!notBlank) return;
  // What the last chip's program left behind, at the start of every area.
  static constexpr std::array<std::uint8_t, 8> kOldContent = {0x12, 0x34, 0x56, 0x78, 0x00, 0x5A, 0xA5, 0x0F};
  for (ChipArea area : kAreas) chip_.Program(area, 0, kOldContent);
}

std::chrono::microseconds UnitOperations::TakeWorkTime() {
  return std::exchange(work_, std::chrono::microseconds(0));
}

void UnitOperations::Spend(std::uint32_t microsPerKiB, std::size_t bytes) {
  work_ += FlashWorkTime(microsPerKiB, bytes, behaviour_.slowFactor);
}

std::size_t UnitOperations::Covered(const ParamView& param, ChipArea area) const {
  return chip_.Covered(area, param.Range(area));
}

std::size_t UnitOperations::CoveredAll(const ParamView& param) const {
  std::size_t bytes = 0;
  for (ChipArea area : kAreas) bytes += Covered(param, area);
  return bytes;
}

bool UnitOperations::Compared(const ParamView& param, ChipArea area) {
  return param.Programs(area) && param.Range(area).size > 0;
}

void UnitOperations::TallyVerify(ChipArea area, bool compared) {
  if (compared && behaviour_.verifyMismatch == area) ++faults_.spoiltVerifies;
}

std::vector<Bytes> UnitOperations::Answer(std::span<const std::uint8_t> message) {
  const std::optional<RequestView> request = ReadRequest(message);
  if (!request) return {StatusReply(link::kStatusPocketError)};
  std::optional<Outcome> firmware = PerformFirmware(message);
  // A unit in boot mode knows nothing but the firmware requests.
  if (!firmware && bootMode_) return {StatusReply(link::kStatusUnknownCommand)};
  Outcome outcome = firmware ? std::move(*firmware) : Perform(*request);
  std::vector<Bytes> messages;
  // An empty reply is no reply: the finished upgrade restarts the unit.
  const bool lost = outcome.op && behaviour_.lostReplyOp == outcome.op;
  if (!outcome.reply.empty() && lost) ++faults_.lostReplies;
  if (!outcome.reply.empty() && !lost) {
    CutReply(outcome);
    messages.push_back(std::move(outcome.reply));
  }
  if (outcome.op == UnitOp::Restart && behaviour_.statusOp != UnitOp::Restart) {
    for (Bytes& notice : OfflinePass()) messages.push_back(std::move(notice));
  }
  return messages;
}

void UnitOperations::CutReply(Outcome& outcome) {
  if (!outcome.op) return;
  const std::size_t payload = Word16(outcome.reply, link::kPayloadLengthOffset);
  // Only a reply with data loses something: a bare status has nothing to leave out.
  if (payload < 2) return;
  if (behaviour_.bareReplyOp == outcome.op) {
    outcome.reply = StatusReply(link::kStatusAck);
    ++faults_.cutReplies;
  } else if (behaviour_.shortReplyOp == outcome.op) {
    Bytes cut(outcome.reply.begin(),
              outcome.reply.begin() + static_cast<std::ptrdiff_t>(link::kHeaderLength + payload / 2));
    const std::uint16_t check = link::CheckWord(cut);
    cut.push_back(static_cast<std::uint8_t>(check));
    cut.push_back(static_cast<std::uint8_t>(check >> 8));
    outcome.reply = std::move(cut);
    ++faults_.cutReplies;
  }
}

template <typename Action>
UnitOperations::Outcome UnitOperations::Guarded(UnitOp op, Action perform) {
  // The status fault refuses its operation before the unit touches anything.
  if (behaviour_.statusOp == op) {
    ++faults_.refusals;
    return {op, StatusReply(behaviour_.statusCode)};
  }
  return {op, perform()};
}

UnitOperations::Outcome UnitOperations::Perform(const RequestView& request) {
  switch (request.code) {
    case link::kCmdRestart:
      return Guarded(UnitOp::Restart, [] { return StatusReply(link::kStatusAck); });
    case link::kCmdDownloadConfig:
      return Guarded(UnitOp::Download, [&] {
        settings_ = DownloadConfig::Unscramble(request.payload, request.argument);
        downloaded_ = DownloadedImages{};
        return StatusReply(settings_ ? link::kStatusAck : link::kStatusPacketCheckSumError);
      });
    case link::kCmdMainDataBlock:
    case link::kCmdExtDataBlock:
      return Guarded(UnitOp::DownloadBlock, [&] {
        return DownloadBlock(request, request.code == link::kCmdExtDataBlock ? ChipArea::Ext : ChipArea::Main);
      });
    default:
      break;
  }
  const std::optional<ParamView> param = request.Param();
  switch (request.code) {
    case link::kCmdChip:
      if (!param) return {std::nullopt, StatusReply(link::kStatusPocketError)};
      return PerformChipCommand(request, *param);
    case link::kCmdProgramMain:
    case link::kCmdProgramExt:
    case link::kCmdProgramDataFlash:
      return Guarded(UnitOp::Program, [&] { return Program(request, AreaOfCommand(request.code)); });
    case link::kCmdReadMain:
    case link::kCmdReadExt:
    case link::kCmdReadDataFlash:
      return Guarded(UnitOp::Read, [&] { return Read(request, AreaOfCommand(request.code)); });
    default:
      return {std::nullopt, StatusReply(link::kStatusUnknownCommand)};
  }
}

std::optional<UnitOperations::Outcome> UnitOperations::PerformFirmware(std::span<const std::uint8_t> message) {
  switch (message[0]) {
    case link::kCmdFirmwareBlock:
      return Guarded(UnitOp::FirmwareBlock, [&] { return StatusReply(firmware_.TakeBlock(message)); });
    case link::kCmdFirmwareFinish: {
      return Guarded(UnitOp::FirmwareFinish, [&] {
        if (!UnitFirmware::IsFinish(message)) return StatusReply(link::kStatusPocketError);
        // The unit restarts into the firmware it received and answers nothing.
        bootMode_ = false;
        upgraded_ = true;
        return Bytes{};
      });
    }
    default:
      return std::nullopt;
  }
}

UnitOperations::Outcome UnitOperations::PerformChipCommand(const RequestView& request, const ParamView& param) {
  switch (request.argument) {
    case link::kChipBlankCheck:
      return Guarded(UnitOp::BlankCheck, [&] {
        Spend(kTypicalFlashTimes.blankCheck, CoveredAll(param));
        return BlankCheck(param);
      });
    case link::kChipErase:
      return Guarded(UnitOp::Erase, [&] { return Erase(param); });
    case link::kChipVerifyAll:
      return Guarded(UnitOp::Verify, [&] {
        for (ChipArea area : kAreas) {
          TallyVerify(area, Compared(param, area));
          if (Compared(param, area)) Spend(kTypicalFlashTimes.verify, Covered(param, area));
        }
        return VerifyAll(param);
      });
    case link::kChipVerifyExt:
      return Guarded(UnitOp::VerifyArea, [&] {
        TallyVerify(ChipArea::Ext, true);
        Spend(kTypicalFlashTimes.verify, Covered(param, ChipArea::Ext));
        return VerifyArea(param, ChipArea::Ext);
      });
    case link::kChipVerifyData:
      return Guarded(UnitOp::VerifyArea, [&] {
        TallyVerify(ChipArea::Data, true);
        Spend(kTypicalFlashTimes.verify, Covered(param, ChipArea::Data));
        return VerifyArea(param, ChipArea::Data);
      });
    case link::kChipReadChecksums:
      return Guarded(UnitOp::Checksums, [&] {
        Spend(kTypicalFlashTimes.verify, CoveredAll(param));
        return Checksums(param);
      });
    case link::kChipWriteOption:
      return Guarded(UnitOp::OptionWrite, [&] {
        if (request.payload.size() != kOptionWritePayload) return StatusReply(link::kStatusPocketError);
        chip_.WriteConfig(request.AfterParam());
        return StatusReply(link::kStatusAck);
      });
    case link::kChipReadOption:
      return Guarded(UnitOp::OptionRead, [&] { return DataReply(chip_.Config()); });
    default:
      return {std::nullopt, StatusReply(link::kStatusUnknownCommand)};
  }
}

Bytes UnitOperations::DownloadBlock(const RequestView& request, ChipArea area) {
  if (!settings_) return StatusReply(link::kStatusFlowError);
  if (request.payload.size() != link::kDataBlockLength) return StatusReply(link::kStatusPocketError);
  std::size_t block = request.argument;
  // Data flash blocks travel under the main flash code, numbered on after the main flash's KiB.
  const std::size_t mainKiB = settings_->Param().MainKiB();
  if (area == ChipArea::Main && block >= mainKiB) {
    area = ChipArea::Data;
    block -= mainKiB;
  }
  Bytes& image = downloaded_.Of(area);
  const std::size_t at = std::min(block * link::kBlockUnit, image.size());
  std::copy_n(request.payload.begin(), std::min(request.payload.size(), image.size() - at), image.begin() + at);
  return StatusReply(link::kStatusAck);
}

Bytes UnitOperations::Program(const RequestView& request, ChipArea area) {
  if (request.payload.size() != kProgramPayload) return StatusReply(link::kStatusPocketError);
  Spend(kTypicalFlashTimes.program, link::kDataBlockLength);
  chip_.Program(area, request.argument * link::kBlockUnit, request.AfterParam());
  return StatusReply(link::kStatusAck);
}

Bytes UnitOperations::Read(const RequestView& request, ChipArea area) {
  if (request.payload.size() != link::kDeviceParameterBlockSize) return StatusReply(link::kStatusPocketError);
  Bytes data(link::kDataBlockLength);
  Spend(kTypicalFlashTimes.read, data.size());
  chip_.Read(area, request.argument * link::kBlockUnit, data);
  return DataReply(data);
}

Bytes UnitOperations::BlankCheck(const ParamView& param) const {
  std::uint8_t flags = 0;
  for (ChipArea area : kAreas) {
    if (!chip_.IsBlank(area, param.Range(area))) flags |= AreaBit(area);
  }
  const std::uint8_t payload[] = {link::kStatusAck, flags};
  return DataReply(payload);
}

Bytes UnitOperations::Erase(const ParamView& param) {
  for (ChipArea area : kAreas) {
    if (!param.Erases(area)) continue;
    Spend(kTypicalFlashTimes.erase, Covered(param, area));
    chip_.EraseArea(area);
  }
  if (param.EraseClearsConfig()) chip_.EraseConfig();
  return StatusReply(link::kStatusAck);
}

std::uint32_t UnitOperations::VerifySum(const ParamView& param, ChipArea area) const {
  const std::uint32_t sum = chip_.Checksum(area, param.Range(area), param.ByteSums());
  return behaviour_.verifyMismatch == area ? sum ^ 1u : sum;
}

Bytes UnitOperations::VerifyAll(const ParamView& param) const {
  std::uint8_t flags = 0;
  Bytes sums;
  for (ChipArea area : kAreas) {
    const std::uint32_t sum = VerifySum(param, area);
    // Only the areas the station programs are compared, and only those the chip has (size above 0).
    if (Compared(param, area) && sum != param.ImageSum(area)) flags |= AreaBit(area);
    PutWord32(sums, sum);
  }
  Bytes payload = {link::kStatusAck, flags};
  payload.insert(payload.end(), sums.begin(), sums.end());
  return DataReply(payload);
}

Bytes UnitOperations::VerifyArea(const ParamView& param, ChipArea area) const {
  const std::uint32_t sum = VerifySum(param, area);
  Bytes payload = {sum == param.ImageSum(area) ? link::kStatusAck : link::kStatusChipSumWrong, 0};
  PutWord32(payload, sum);
  return DataReply(payload);
}

Bytes UnitOperations::Checksums(const ParamView& param) const {
  Bytes payload = {link::kStatusAck, 0};
  for (ChipArea area : kAreas) PutWord32(payload, chip_.Checksum(area, param.Range(area), param.ByteSums()));
  return DataReply(payload);
}

}  // namespace tamselgp::sim
