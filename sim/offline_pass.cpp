// The off-line pass a unit runs on its own after the restart that closes a download: it programs the
// downloaded images into the chip in its socket and reports each stage with a progress notice.
#include <algorithm>
#include <array>

#include "sim/unit_operations.h"

namespace tamselgp::sim {
namespace {

using link::NoticeStage;

struct AreaStages {
  ChipArea area;
  NoticeStage program;
  NoticeStage verify;
};
constexpr std::array<AreaStages, 3> kAreaStages = {{
    {ChipArea::Main, NoticeStage::ProgramMain, NoticeStage::VerifyMain},
    {ChipArea::Data, NoticeStage::ProgramData, NoticeStage::VerifyData},
    {ChipArea::Ext, NoticeStage::ProgramExt, NoticeStage::VerifyExt},
}};

}  // namespace

std::uint8_t UnitOperations::NoticeResult(std::uint8_t result) const {
  return behaviour_.noticeFail ? link::kStatusProgramError : result;
}

Bytes UnitOperations::CompletionNotice() const {
  return Notice(NoticeStage::ChipCompleted, NoticeResult(link::kNoticeResultSuccess), 0, 0);
}

std::vector<Bytes> UnitOperations::OfflinePass() {
  if (!settings_) return {};
  std::vector<Bytes> notices;
  std::uint8_t result = RunOfflinePass(*settings_, notices);
  if (behaviour_.statusOp == UnitOp::OfflinePass) result = behaviour_.statusCode;
  notices.push_back(Notice(NoticeStage::ChipCompleted, NoticeResult(result), 0, 0));
  if (behaviour_.lostReplyOp == UnitOp::OfflinePass) return {};
  return notices;
}

std::uint8_t UnitOperations::RunOfflinePass(const DownloadConfig& settings, std::vector<Bytes>& notices) {
  const ParamView param = settings.Param();
  const auto stage = [&](NoticeStage s, std::uint16_t value = 0, std::uint16_t total = 0) {
    notices.push_back(Notice(s, NoticeResult(link::kNoticeResultSuccess), value, total));
  };
  stage(NoticeStage::InitInterface);
  stage(NoticeStage::BlankCheck);
  bool blank = true;
  for (const AreaStages& a : kAreaStages) blank = blank && chip_.IsBlank(a.area, param.Range(a.area));
  if (!blank) {
    stage(NoticeStage::Erase);
    chip_.Erase(param.EraseClearsConfig());
  }
  for (const AreaStages& a : kAreaStages) {
    const AreaRange range = param.Range(a.area);
    if (range.size == 0) continue;
    const auto kib = static_cast<std::uint16_t>((range.size + 1023) / 1024);
    stage(a.program, 0, kib);
    const Bytes& image = downloaded_.Of(a.area);
    const std::size_t start = std::min(range.start, image.size());
    chip_.Program(a.area, start,
                  std::span<const std::uint8_t>(image).subspan(start, std::min(range.size, image.size() - start)));
    stage(a.program, kib, kib);
  }
  if ((param.AreaSummary() & link::kSummarySetOptionBytesAfterProgram) != 0) {
    stage(NoticeStage::ProgramOption);
    chip_.WriteConfig(settings.ChipConfig());
  }
  for (const AreaStages& a : kAreaStages) {
    if (param.Range(a.area).size == 0) continue;
    stage(a.verify);
    if (VerifySum(param, a.area) != param.ImageSum(a.area)) return link::kStatusProgramVerifyError;
  }
  return link::kNoticeResultSuccess;
}

}  // namespace tamselgp::sim
