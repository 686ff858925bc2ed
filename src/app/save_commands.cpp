// The three image save commands: main, data and extended flash to a binary, HEX or S-record file.
#include <algorithm>

#include "app/file_dialogs.h"
#include "app/station.h"
#include "image/byte_range.h"
#include "image/image_file_service.h"

namespace tamselgp::app {

Station::AreaSave Station::AreaSaveOf(Area area) const {
  switch (area) {
    case Area::Main: {
      const std::uint32_t base = Chip.MainImageBase;
      return {Images.MainFlashImage, base & ~std::uint32_t{0xF}, Chip.MainFlashStart, base,
              std::size_t{Chip.MainFlashKB} * 1024};
    }
    case Area::Data:
      return {Images.DataFlashImage, 0, Chip.DataFlashStart, 0, DataAreaBytes()};
    case Area::Ext:
      break;
  }
  return {Images.ExtFlashImage, 0, Chip.ExtFlashStart, 0, ExtAreaBytes()};
}

bool Station::SaveArea(Area area, const std::string& path, SaveFormat format) {
  const AreaSave save = AreaSaveOf(area);
  const image::IndexRange records = image::FirstBytes(save.bytes, save.recordsFrom);
  bool saved = false;
  switch (format) {
    case SaveFormat::Binary: {
      const image::IndexRange range = image::FirstBytes(save.bytes);
      saved = image::DoSaveBufferToBinFileRT(path, save.image.subspan(std::min(save.binaryFrom, save.image.size())),
                                             range.start, range.end);
      break;
    }
    case SaveFormat::IntelHex:
      saved = image::DoSaveBufferToHexFileRT(path, save.image, save.address, records.start, records.end);
      break;
    case SaveFormat::SRecord:
      saved = image::DoSaveBufferToMotFileRT(path, save.image, save.address, records.start, records.end);
      break;
  }
  // A save that did not reach the disk must not pass for a saved image.
  if (!saved) prompter_.ShowMessage("Cannot write file \"" + path + "\".", platform::MessageKind::Error);
  return saved;
}

void Station::ChooseFileAndSave(Area area) {
  if (!State.ObjectLoaded) return;
  const std::optional<platform::FileChoice> choice = prompter_.ChooseSaveFile(ImageSaveDialog(saveFilterIndex_));
  if (!choice) return;
  saveFilterIndex_ = choice->filterIndex;
  const std::optional<SaveFormat> format = SaveFormatOfEntry(choice->filterIndex);
  if (!format) return;
  SaveArea(area, WithFormatExtension(choice->path, *format), *format);
}

void Station::SaveFile1Click() {
  ChooseFileAndSave(Area::Main);
}

void Station::SaveDataFlashtoFile1Click() {
  ChooseFileAndSave(Area::Data);
}

void Station::SavBootFlash1Click() {
  ChooseFileAndSave(Area::Ext);
}

}  // namespace tamselgp::app
