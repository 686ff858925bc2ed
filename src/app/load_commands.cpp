// The loading commands: first load, load more, and the data-flash and ext-flash loads.
#include "app/file_dialogs.h"
#include "app/station.h"
#include "image/binary_reader.h"
#include "image/hex_reader.h"
#include "image/srecord_reader.h"
#include "text/hex_text.h"

namespace tamselgp::app {
namespace {

using text::HexText;

}  // namespace

image::ImageAreas Station::Areas() const {
  return {.main = {Chip.MainFlashStart, Chip.MainFlashEnd, Chip.MainFlashKB > 0},
          .data = {Chip.DataFlashStart, Chip.DataFlashEnd, Chip.DataFlashKB > 0},
          .ext = {Chip.ExtFlashStart, Chip.ExtFlashEnd, Chip.ExtFlashUnits > 0}};
}

image::RecordSink Station::SinkInto(std::span<std::uint8_t> mainTarget, std::uint32_t mainBase) {
  return image::RecordSink(Areas(), mainBase, mainTarget, Images.DataFlashImage, Images.ExtFlashImage);
}

std::optional<std::string> Station::ChooseObjectFile() {
  const std::optional<platform::FileChoice> choice = prompter_.ChooseOpenFile(ObjectFileDialog());
  if (!choice) return std::nullopt;
  return choice->path;
}

bool Station::AskLineError(int line, int code) {
  return prompter_.ConfirmOkAbort(image::LineErrorText(line, code), platform::MessageKind::Error);
}

void Station::ReadRecords(ObjectFormat format, const std::string& path, image::RecordSink& sink) {
  const auto reader = format == ObjectFormat::IntelHex ? image::ReadHexFile : image::ReadSRecordFile;
  const image::ReadFailure failure =
      reader(path, sink, [this](int line, int code) { return AskLineError(line, code); });
  if (failure) prompter_.ShowMessage(*failure, platform::MessageKind::Error);
  Settings.ProgramDataFlash = Settings.ProgramDataFlash || sink.dataMet;
  Settings.ProgramExtFlash = Settings.ProgramExtFlash || sink.extMet;
}

void Station::BeginFirstLoad() {
  image::ClearImages(Images);
  Settings.ProgramDataFlash = false;
  Settings.ProgramExtFlash = false;
}

void Station::EndFirstLoad() {
  Window.SetChecked(ControlId::ChkBoxEePg, Settings.ProgramDataFlash);
  Window.SetChecked(ControlId::ChkBoxPrgExF, Settings.ProgramExtFlash);
}

void Station::ReadMainFile(const std::string& path, std::optional<std::uint32_t> binOffset) {
  LoadObjectFile(path, binOffset);
  RefreshImageViews();
}

void Station::LoadMainFile(const std::string& path, LoadMode mode, std::optional<std::uint32_t> binOffset) {
  if (mode == LoadMode::First) BeginFirstLoad();
  ReadMainFile(path, binOffset);
  if (mode == LoadMode::First) EndFirstLoad();
}

std::optional<std::uint32_t> Station::AskBinOffset(const std::string& path) {
  if (ObjectFormatOf(path) != ObjectFormat::Binary) return std::nullopt;
  prompter_.ShowDialog(platform::DialogId::BinOffset);
  return Chip.BinLoadOffset;
}

void Station::SpdBtnOpenClick() {
  if (!ImagesFree()) return;
  // The images are blanked before the dialog opens, so a cancelled first load leaves them blank too.
  BeginFirstLoad();
  if (const std::optional<std::string> path = ChooseObjectFile()) ReadMainFile(*path, AskBinOffset(*path));
  EndFirstLoad();
}

void Station::SpdBtnLodMoreClick() {
  if (!ImagesFree()) return;
  if (const std::optional<std::string> path = ChooseObjectFile()) {
    LoadMainFile(*path, LoadMode::More, AskBinOffset(*path));
  }
}

void Station::LoadObjectFile(const std::string& path, std::optional<std::uint32_t> binOffset) {
  State.ObjectLoaded = true;
  State.MainFileSum = 0;
  State.FileStartAddress = 0;
  Window.SetText(ControlId::FileInfoEdit, path);
  State.ObjectFileName = FileNameOf(path);
  Window.SetText(ControlId::ProductEdit, State.ObjectFileName);
  AppendInfo("Load Object File of \"" + path + "\"!");

  const ObjectFormat format = ObjectFormatOf(path);
  image::RecordSink sink = SinkInto(Images.MainFlashImage, Chip.MainImageBase);
  if (format == ObjectFormat::Binary) {
    // Without an offset, where the offset dialog starts: the main area's first address.
    Chip.BinLoadOffset = binOffset.value_or(Chip.MainFlashStart);
    const std::size_t position = Chip.BinLoadOffset & ~std::uint32_t{0xF};
    State.FileEndAddress = image::ReadBinaryFile(path, position, sink);
  } else {
    ReadRecords(format, path, sink);
    State.FileStartAddress = sink.start;
    State.FileEndAddress = sink.end;
  }
  State.MainFileSum = sink.sum;

  InfoPane& info = Window.Info();
  info.AppendLine("   > 目标文件首地址 = 0x" + HexText(State.FileStartAddress, 8) + ".");
  info.AppendLine("   > 目标文件尾地址 = 0x" + HexText(State.FileEndAddress, 8) + ".");
  info.AppendLine("   > 目标文件校验和 = 0x" + HexText(State.MainFileSum, 8) + ".");
  info.AppendLine("");
}

void Station::LoadAreaFile(Area area, const std::string& path) {
  if (area == Area::Main) {
    LoadMainFile(path, LoadMode::More);
    return;
  }
  const bool data = area == Area::Data;
  std::uint32_t& fileSum = data ? State.DataFileSum : State.ExtFileSum;
  fileSum = 0;
  AppendInfo(std::string(data ? "Load Data Flash" : "Load Ext. Data Flash") + " File of \"" + path + "\"!");
  // The same extension rule as the main loads; binary files start at the area's first byte.
  const ObjectFormat format = ObjectFormatOf(path);
  image::RecordSink sink =
      data ? SinkInto(Images.DataFlashImage, Chip.DataFlashStart) : SinkInto(Images.ExtFlashImage, Chip.ExtFlashStart);
  if (format == ObjectFormat::Binary) {
    image::ReadBinaryFile(path, 0, sink);
  } else {
    ReadRecords(format, path, sink);
  }
  fileSum = sink.sum;
  if (data) {
    RefreshDataArea();
  } else {
    RefreshExtArea();
  }
}

void Station::LoadDataFlashFile1Click() {
  if (!ImagesFree()) return;
  State.DataFileSum = 0;  // also when the dialog is cancelled
  if (const std::optional<std::string> path = ChooseObjectFile()) LoadAreaFile(Area::Data, *path);
}

void Station::LoadBootFlash1Click() {
  if (!ImagesFree()) return;
  State.ExtFileSum = 0;  // also when the dialog is cancelled
  if (const std::optional<std::string> path = ChooseObjectFile()) LoadAreaFile(Area::Ext, *path);
}

}  // namespace tamselgp::app
