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
  const std::optional<platform::FileChoice> choice = ports_.prompter.ChooseOpenFile(ObjectFileDialog());
  if (!choice) return std::nullopt;
  return choice->path;
}

bool Station::AskLineError(int line, int code) {
  return ports_.prompter.ConfirmOkAbort(image::LineErrorText(line, code), platform::MessageKind::Error);
}

void Station::ReadRecords(ObjectFormat format, const std::string& path, image::RecordSink& sink) {
  const auto reader = format == ObjectFormat::IntelHex ? image::ReadHexFile : image::ReadSRecordFile;
  const image::ReadFailure failure =
      reader(path, sink, [this](int line, int code) { return AskLineError(line, code); });
  if (failure) ports_.prompter.ShowMessage(*failure, platform::MessageKind::Error);
  Settings.ProgramDataFlash = Settings.ProgramDataFlash || sink.dataMet;
  Settings.ProgramExtFlash = Settings.ProgramExtFlash || sink.extMet;
}

void Station::SpdBtnOpenClick() {
  image::ClearImages(Images);
  Settings.ProgramDataFlash = false;
  Settings.ProgramExtFlash = false;
  if (const std::optional<std::string> path = ChooseObjectFile()) {
    State.ObjectFileName = FileNameOf(*path);
    LoadObjectFile(*path);
    RefreshImageViews();
  }
  Window.SetChecked(ControlId::ChkBoxEePg, Settings.ProgramDataFlash);
  Window.SetChecked(ControlId::ChkBoxPrgExF, Settings.ProgramExtFlash);
}

void Station::SpdBtnLodMoreClick() {
  if (const std::optional<std::string> path = ChooseObjectFile()) {
    LoadObjectFile(*path);
    RefreshImageViews();
  }
}

void Station::LoadObjectFile(const std::string& path) {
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
    ports_.prompter.ShowDialog(platform::DialogId::BinOffset);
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

bool Station::LoadAreaFile(std::span<std::uint8_t> image, std::uint32_t areaStart, std::uint32_t& fileSum,
                           const std::string& what) {
  fileSum = 0;
  const std::optional<std::string> path = ChooseObjectFile();
  if (!path) return false;
  AppendInfo("Load " + what + " File of \"" + *path + "\"!");
  // The same extension rule as the main loads; binary files start at the area's first byte.
  const ObjectFormat format = ObjectFormatOf(*path);
  image::RecordSink sink = SinkInto(image, areaStart);
  if (format == ObjectFormat::Binary) {
    image::ReadBinaryFile(*path, 0, sink);
  } else {
    ReadRecords(format, *path, sink);
  }
  fileSum = sink.sum;
  return true;
}

void Station::LoadDataFlashFile1Click() {
  if (LoadAreaFile(Images.DataFlashImage, Chip.DataFlashStart, State.DataFileSum, "Data Flash")) RefreshDataArea();
}

void Station::LoadBootFlash1Click() {
  if (LoadAreaFile(Images.ExtFlashImage, Chip.ExtFlashStart, State.ExtFileSum, "Ext. Data Flash")) RefreshExtArea();
}

}  // namespace tamselgp::app
