// The workspace's loads: first load, load more, and the data-flash and ext-flash loads, each reported in
// the pane from the image layer's load report.
#include "app/image_workspace.h"
#include "fileio/utf8_path.h"
#include "text/hex_text.h"

namespace tamselgp::app {
namespace {

using text::HexText;

}  // namespace

image::ObjectLoadReport ImageWorkspace::ReadObject(const std::string& path, const image::LoadTarget& target) {
  const image::ObjectLoadReport report =
      image::LoadObjectFile(path, images_, Areas(), target, [this](int line, int code) {
        return prompter_.ConfirmOkAbort(image::LineErrorText(line, code), platform::MessageKind::Error);
      });
  // A binary load returns before the failure box and before the met flags can change the program
  // settings.
  if (report.format == image::ObjectFormat::Binary) return report;
  if (report.failure) prompter_.ShowMessage(*report.failure, platform::MessageKind::Error);
  // These flags are only ever switched on here, and BeginFirstLoad is what clears them, so a
  // further load never unticks an area.
  settings_.ProgramDataFlash = settings_.ProgramDataFlash || report.dataMet;
  settings_.ProgramExtFlash = settings_.ProgramExtFlash || report.extMet;
  return report;
}

void ImageWorkspace::BeginFirstLoad() {
  image::ClearImages(images_);
  settings_.ProgramDataFlash = false;
  settings_.ProgramExtFlash = false;
}

void ImageWorkspace::EndFirstLoad() {
  display_.TickAreas({.programData = settings_.ProgramDataFlash, .programExt = settings_.ProgramExtFlash});
}

void ImageWorkspace::ReadMainFile(const std::string& path, std::optional<std::uint32_t> binOffset) {
  LoadObjectFile(path, binOffset);
  RefreshImageViews();
}

void ImageWorkspace::LoadMainFile(const std::string& path, LoadMode mode, std::optional<std::uint32_t> binOffset) {
  // A first load clears the images before reading and ticks the areas from the flags afterwards; a
  // further load does neither.
  if (mode == LoadMode::First) BeginFirstLoad();
  ReadMainFile(path, binOffset);
  if (mode == LoadMode::First) EndFirstLoad();
}

void ImageWorkspace::LoadObjectFile(const std::string& path, std::optional<std::uint32_t> binOffset) {
  state_.ObjectLoaded = true;
  // The sum and start address are zeroed before the read and then replaced from the report, as is
  // the end address.
  state_.MainFileSum = 0;
  state_.FileStartAddress = 0;
  state_.ObjectFileName = fileio::Utf8FileName(path);
  display_.ShowObjectFile(path);
  AppendInfo("Load Object File of \"" + path + "\"!");

  // BinLoadOffset says where a binary file was placed, also when no dialog gave the offset.
  if (image::ObjectFormatOf(path) == image::ObjectFormat::Binary) {
    // Without an offset, a binary file goes to the main flash start, the same value the offset
    // dialog shows.
    chip_.BinLoadOffset = binOffset.value_or(chip_.MainFlashStart);
  }
  const image::ObjectLoadReport report = ReadObject(path, LoadTargetOf(Area::Main, binOffset));
  state_.FileStartAddress = report.firstAddress;
  state_.FileEndAddress = report.lastAddress;
  state_.MainFileSum = report.fileSum;

  OperatorLog& info = log_;
  // The start address, end address and sum from the report are logged as 8 hex digits.
  info.AppendLine("   > 目标文件首地址 = 0x" + HexText(state_.FileStartAddress, 8) + ".");
  info.AppendLine("   > 目标文件尾地址 = 0x" + HexText(state_.FileEndAddress, 8) + ".");
  info.AppendLine("   > 目标文件校验和 = 0x" + HexText(state_.MainFileSum, 8) + ".");
  info.AppendLine("");
}

void ImageWorkspace::LoadAreaFile(Area area, const std::string& path) {
  if (area == Area::Main) {
    // A main area load from here is always a further load, so images already loaded are kept.
    LoadMainFile(path, LoadMode::More);
    return;
  }
  const bool data = area == Area::Data;
  // The reference chooses the data or ext sum, which is zeroed and then set from the report.
  std::uint32_t& fileSum = data ? state_.DataFileSum : state_.ExtFileSum;
  fileSum = 0;
  AppendInfo(std::string(data ? "Load Data Flash" : "Load Ext. Data Flash") + " File of \"" + path + "\"!");
  // The same extension rule as the main loads; binary files start at the area's first byte.
  fileSum = ReadObject(path, LoadTargetOf(area)).fileSum;
  // Only the view of the area that was loaded is refreshed.
  if (data) {
    RefreshDataArea();
  } else {
    RefreshExtArea();
  }
}

}  // namespace tamselgp::app
