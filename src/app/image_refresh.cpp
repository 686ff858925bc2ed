// The checksums and hex views of the three images, refreshed each time an image changes.
#include <algorithm>

#include "app/station.h"
#include "image/byte_range.h"
#include "image/image_crc32.h"
#include "image/image_file_service.h"
#include "text/hex_text.h"

namespace tamselgp::app {
namespace {

using text::HexText;

constexpr int kFileSumPanel = 0;
constexpr int kChipSumPanel = 1;

// The three sums of one area, in the order each area computes them.
struct AreaSums {
  std::uint32_t verify;
  std::uint16_t binary;
  std::uint16_t maker;
};

AreaSums ComputeSums(std::span<const std::uint8_t> image, std::uint32_t start, std::uint32_t end, bool crc) {
  const std::uint32_t binary32 = image::GetBinaryCheckSumRT(image, start, end);
  return {crc ? image::ImageCrc32(image, start, end) : binary32, static_cast<std::uint16_t>(binary32),
          image::GetQuorixCheckSumRT(image, start, end)};
}

bool AnyProgrammed(std::span<const std::uint8_t> bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte != image::kBlank; });
}

}  // namespace

std::size_t Station::DataAreaBytes() const {
  return std::size_t{Chip.DataFlashKB} * 1024;
}

std::size_t Station::ExtAreaBytes() const {
  return std::size_t{Chip.ExtFlashUnits} * 256;
}

void Station::ShowMainChecksums(std::uint32_t start, std::uint32_t end) {
  mainSumIsCrc_ = Window.Checked(ControlId::ChkBoxCrcEN);
  const AreaSums sums = ComputeSums(Images.MainFlashImage, start, end, mainSumIsCrc_);
  Sums.MainMakerSum = sums.maker;
  Sums.MainBinarySum = sums.binary;
  Sums.MainVerifySum = sums.verify;
  InfoPane& info = Window.Info();
  info.AppendLine("");
  info.AppendLine("   > 目标Flash首地址 = 0x" + HexText(Chip.MainFlashStart, 8) + ".");
  info.AppendLine("   > 目标Flash尾地址 = 0x" + HexText(Chip.MainFlashEnd, 8) + ".");
  info.AppendLine("   > 目标芯片校验和  = 0x" + HexText(Sums.MainVerifySum, 8) + ".");
  info.AppendLine("   > 目标芯片Quorix校验和 = 0x" + HexText(Sums.MainBinarySum, 4) + "/0x" +
                  HexText(Sums.MainMakerSum, 4) + ".");
  Window.SetStatusText(kFileSumPanel, "文件校验和：0x" + HexText(State.MainFileSum & 0xFFFF, 4));
  Window.SetStatusText(kChipSumPanel, "芯片校验和：0x" + HexText(Sums.MainBinarySum, 4));
}

void Station::ShowAreaChecksums(std::span<const std::uint8_t> image, std::size_t bytes, std::string_view name,
                                AreaSumFields fields) {
  const image::IndexRange area = image::FirstBytes(bytes);
  const AreaSums sums = ComputeSums(image, area.start, area.end, Window.Checked(ControlId::ChkBoxCrcEN));
  fields.binary = sums.binary;
  fields.maker = sums.maker;
  fields.verify = sums.verify;
  InfoPane& info = Window.Info();
  info.AppendLine("");
  info.AppendLine("> " + std::string(name) + " CheckSum32 = 0x" + HexText(sums.verify, 8) + ".");
  info.AppendLine("> " + std::string(name) + " Quorix CheckSum = 0x" + HexText(sums.binary, 4) + "/0x" +
                  HexText(sums.maker, 4) + ".");
}

void Station::ShowDataChecksums() {
  ShowAreaChecksums(Images.DataFlashImage, DataAreaBytes(), "Data Flash",
                    {Sums.DataVerifySum, Sums.DataBinarySum, Sums.DataMakerSum});
}

void Station::ShowExtChecksums() {
  ShowAreaChecksums(Images.ExtFlashImage, ExtAreaBytes(), "Ext. Flash",
                    {Sums.ExtVerifySum, Sums.ExtBinarySum, Sums.ExtMakerSum});
}

void Station::RefreshImageViews() {
  ShowMainChecksums(Chip.MainFlashStart, Chip.MainFlashEnd);
  ShowMainView(Chip.MainFlashStart, Chip.MainFlashEnd);
  if (Chip.DataFlashKB > 0) RefreshDataArea();
  if (Chip.ExtFlashUnits > 0) RefreshExtArea();
}

void Station::OnAreaRead(link::TransferArea area) {
  switch (area) {
    case link::TransferArea::Main:
      // A chip's content read back is an object like a loaded file: it can be saved or programmed.
      State.ObjectLoaded = true;
      return RefreshImageViews();
    case link::TransferArea::Ext:
      return RefreshExtArea();
    case link::TransferArea::Data:
      return RefreshDataArea();
  }
}

void Station::RefreshDataArea() {
  if (Chip.DataFlashKB == 0) return;
  ShowDataChecksums();
  ShowDataView();
}

void Station::RefreshExtArea() {
  if (Chip.ExtFlashUnits == 0) return;
  ShowExtChecksums();
  ShowExtView();
}

void Station::ShowMainView(std::uint32_t start, std::uint32_t end) {
  const std::size_t firstIndex = Chip.MainImageBase & ~std::uint32_t{0xF};
  Window.ShowHexView(HexViewId::Main,
                     image::MakeHexViewWindow(Images.MainFlashImage.size(), firstIndex, start, start, end));
}

void Station::UpdateMainViewRows(std::uint32_t first, std::uint32_t last) {
  const std::uint32_t firstRow = (first - Chip.MainFlashStart) / image::kHexRowBytes;
  const std::uint32_t lastRow = (last - Chip.MainFlashStart) / image::kHexRowBytes;
  Window.RedrawHexViewRows(HexViewId::Main, firstRow, lastRow);
}

bool Station::ShowAreaView(HexViewId view, std::span<const std::uint8_t> image, std::size_t bytes,
                           std::uint32_t areaStart) {
  const image::IndexRange area = image::FirstBytes(bytes);
  const image::HexViewWindow window = image::MakeHexViewWindow(image.size(), 0, areaStart, area.start, area.end);
  Window.ShowHexView(view, window);
  return AnyProgrammed(image.first(window.rows * image::kHexRowBytes));
}

void Station::ShowDataView() {
  Settings.ProgramDataFlash =
      ShowAreaView(HexViewId::Data, Images.DataFlashImage, DataAreaBytes(), Chip.DataFlashStart);
  Window.SetChecked(ControlId::ChkBoxEpEr, Settings.ProgramDataFlash);
  Window.SetChecked(ControlId::ChkBoxEePg, Settings.ProgramDataFlash);
}

void Station::ShowExtView() {
  const bool programmed = ShowAreaView(HexViewId::Ext, Images.ExtFlashImage, ExtAreaBytes(), Chip.ExtFlashStart);
  Window.SetChecked(ControlId::ChkBoxErsExF, programmed);
  Window.SetChecked(ControlId::ChkBoxPrgExF, programmed);
}

}  // namespace tamselgp::app
