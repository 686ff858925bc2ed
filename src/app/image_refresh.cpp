// The checksums and hex views of the three images, refreshed each time an image changes.
#include "app/image_workspace.h"
#include "chip/chip_image_areas.h"
#include "image/byte_range.h"
#include "text/hex_text.h"

namespace tamselgp::app {
namespace {

using text::HexText;

}  // namespace

// Only the sums computed after this call follow the new kind. Sums already stored keep the kind
// they were computed with until the next Show*Checksums call.
void ImageWorkspace::ChooseVerifySum(image::VerifySumKind kind) {
  verifySum_ = kind;
  display_.ShowVerifySum(kind == image::VerifySumKind::Crc32);
}

// Sums the main image over start..end with the verify kind chosen now and stores the three sums in
// the shared sums. It then logs them and sets the file and chip status fields. mainSumIsCrc_
// records the kind actually used, so MainSumIsCrc still describes the stored verify sum after
// ChooseVerifySum changes verifySum_.
void ImageWorkspace::ShowMainChecksums(std::uint32_t start, std::uint32_t end) {
  const image::VerifySumKind kind = verifySum_;
  mainSumIsCrc_ = kind == image::VerifySumKind::Crc32;
  const image::AreaSums sums = image::SumArea(images_.MainFlashImage, {start, end}, kind);
  sums_.MainMakerSum = sums.maker;
  sums_.MainBinarySum = sums.binary;
  sums_.MainVerifySum = sums.verify;
  OperatorLog& info = log_;
  info.AppendLine("");
  info.AppendLine("   > 目标Flash首地址 = 0x" + HexText(chip_.MainFlashStart, 8) + ".");
  info.AppendLine("   > 目标Flash尾地址 = 0x" + HexText(chip_.MainFlashEnd, 8) + ".");
  info.AppendLine("   > 目标芯片校验和  = 0x" + HexText(sums_.MainVerifySum, 8) + ".");
  info.AppendLine("   > 目标芯片Quorix校验和 = 0x" + HexText(sums_.MainBinarySum, 4) + "/0x" +
                  HexText(sums_.MainMakerSum, 4) + ".");
  // Only the low 16 bits of the file sum are shown, so 0x1234ABCD appears as ABCD beside the
  // 16-bit binary sum it is compared with.
  display_.ShowStatusText(StatusField::FileSum, "文件校验和：0x" + HexText(state_.MainFileSum & 0xFFFF, 4));
  display_.ShowStatusText(StatusField::ChipSum, "芯片校验和：0x" + HexText(sums_.MainBinarySum, 4));
}

// fields holds references into sums_, so these assignments write the shared sums even though the
// struct itself is passed by value.
void ImageWorkspace::ShowAreaChecksums(Area area, std::string_view name, AreaSumFields fields) {
  const image::AreaSums sums = SumsOf(area, verifySum_);
  fields.binary = sums.binary;
  fields.maker = sums.maker;
  fields.verify = sums.verify;
  OperatorLog& info = log_;
  info.AppendLine("");
  // The verify sum is printed as 8 hex digits, and the binary and maker sums as 4 each, matching
  // their 32- and 16-bit fields.
  info.AppendLine("> " + std::string(name) + " CheckSum32 = 0x" + HexText(sums.verify, 8) + ".");
  info.AppendLine("> " + std::string(name) + " Quorix CheckSum = 0x" + HexText(sums.binary, 4) + "/0x" +
                  HexText(sums.maker, 4) + ".");
}

void ImageWorkspace::ShowDataChecksums() {
  // The braced list follows AreaSumFields' member order: verify, binary, maker.
  ShowAreaChecksums(Area::Data, "Data Flash", {sums_.DataVerifySum, sums_.DataBinarySum, sums_.DataMakerSum});
}

void ImageWorkspace::ShowExtChecksums() {
  ShowAreaChecksums(Area::Ext, "Ext. Flash", {sums_.ExtVerifySum, sums_.ExtBinarySum, sums_.ExtMakerSum});
}

// The main sums and view come first. The data and ext areas are refreshed only when the chip has
// them, and their Refresh methods check this again.
void ImageWorkspace::RefreshImageViews() {
  ShowMainChecksums(chip_.MainFlashStart, chip_.MainFlashEnd);
  ShowMainView(chip_.MainFlashStart, chip_.MainFlashEnd);
  if (chip_.DataFlashKB > 0) RefreshDataArea();
  if (chip_.ExtFlashUnits > 0) RefreshExtArea();
}

// Only a main flash read sets ObjectLoaded, which PassGuards requires before object-needing
// operations. Data and ext reads redraw just their own area.
void ImageWorkspace::OnAreaRead(link::TransferArea area) {
  switch (area) {
    case link::TransferArea::Main:
      // A chip's content read back is an object like a loaded file: it can be saved or programmed.
      state_.ObjectLoaded = true;
      return RefreshImageViews();
    case link::TransferArea::Ext:
      return RefreshExtArea();
    case link::TransferArea::Data:
      return RefreshDataArea();
  }
}

void ImageWorkspace::RefreshDataArea() {
  // This guard lets OnAreaRead call here without checking the chip first; a chip with no data
  // flash shows nothing.
  if (chip_.DataFlashKB == 0) return;
  ShowDataChecksums();
  ShowDataView();
}

void ImageWorkspace::RefreshExtArea() {
  if (chip_.ExtFlashUnits == 0) return;
  ShowExtChecksums();
  ShowExtView();
}

void ImageWorkspace::ShowMainView(std::uint32_t start, std::uint32_t end) {
  // The window starts at the main image base rounded down to a 16-byte boundary, so a base of
  // 0x1234 starts the view at 0x1230.
  const std::size_t firstIndex = chip_.MainImageBase & ~std::uint32_t{0xF};
  display_.ShowHexView(HexViewId::Main,
                       image::MakeHexViewWindow(images_.MainFlashImage.size(), firstIndex, start, start, end));
}

void ImageWorkspace::UpdateMainViewRows(std::uint32_t first, std::uint32_t last) {
  // Rows count from MainFlashStart, so first and last must not lie below it, or the unsigned
  // subtraction wraps. If kHexRowBytes is 16 and MainFlashStart is 0x1000, address 0x1025 falls in
  // row 2.
  const std::uint32_t firstRow = (first - chip_.MainFlashStart) / image::kHexRowBytes;
  const std::uint32_t lastRow = (last - chip_.MainFlashStart) / image::kHexRowBytes;
  display_.RedrawHexViewRows(HexViewId::Main, firstRow, lastRow);
}

bool ImageWorkspace::ShowAreaView(HexViewId view, Area area, std::uint32_t areaStart) {
  // Any area other than Data selects the ext image, so Main must not be passed here.
  const image::ImageBytes& image = area == Area::Data ? images_.DataFlashImage : images_.ExtFlashImage;
  const image::IndexRange range = chip::SumRangeOf(chip_, area);
  display_.ShowHexView(view, image::MakeHexViewWindow(image.size(), 0, areaStart, range.start, range.end));
  // The returned flag drives the program and erase ticks set by ShowDataView and ShowExtView.
  return chip::AreaHoldsData(chip_, images_, area);
}

void ImageWorkspace::ShowDataView() {
  // The data program setting is overwritten by whether the data area holds anything, and that one
  // value ticks both the data program and data erase boxes.
  settings_.ProgramDataFlash = ShowAreaView(HexViewId::Data, Area::Data, chip_.DataFlashStart);
  display_.TickAreas({.programData = settings_.ProgramDataFlash, .eraseData = settings_.ProgramDataFlash});
}

void ImageWorkspace::ShowExtView() {
  const bool programmed = ShowAreaView(HexViewId::Ext, Area::Ext, chip_.ExtFlashStart);
  // For ext, only the boxes are ticked; no setting is stored, unlike the data area.
  display_.TickAreas({.eraseExt = programmed, .programExt = programmed});
}

}  // namespace tamselgp::app
