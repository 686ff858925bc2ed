// The three image save commands: main, data and extended flash to a binary, HEX or S-record file.
#include "app/file_dialogs.h"
#include "app/station.h"
#include "image/byte_range.h"
#include "image/image_file_service.h"

namespace tamselgp::app {
namespace {

// The extension a saved file gets when the operator typed none: that of the chosen format.
std::string WithFormatExtension(const std::string& path, int format) {
  if (!ExtensionOf(path).empty()) return path;
  switch (format) {
    case kSaveHex:
      return path + ".hex";
    case kSaveMot:
      return path + ".mot";
    default:
      return path + ".bin";
  }
}

}  // namespace

void Station::SaveArea(std::span<const std::uint8_t> image, std::size_t binaryFrom, std::uint32_t address,
                       std::uint32_t recordsFrom, std::size_t bytes) {
  if (!State.ObjectLoaded) return;
  const std::optional<platform::FileChoice> choice = ports_.prompter.ChooseSaveFile(ImageSaveDialog(saveFilterIndex_));
  if (!choice) return;
  saveFilterIndex_ = choice->filterIndex;
  const std::string path = WithFormatExtension(choice->path, choice->filterIndex);
  const image::IndexRange records = image::FirstBytes(bytes, recordsFrom);
  bool saved = true;
  switch (choice->filterIndex) {
    case kSaveBinary: {
      const image::IndexRange range = image::FirstBytes(bytes);
      saved = image::DoSaveBufferToBinFileRT(path, image.subspan(std::min(binaryFrom, image.size())), range.start,
                                             range.end);
      break;
    }
    case kSaveHex:
      saved = image::DoSaveBufferToHexFileRT(path, image, address, records.start, records.end);
      break;
    case kSaveMot:
      saved = image::DoSaveBufferToMotFileRT(path, image, address, records.start, records.end);
      break;
    default:
      return;
  }
  // A save that did not reach the disk must not pass for a saved image.
  if (!saved) ports_.prompter.ShowMessage("Cannot write file \"" + path + "\".", platform::MessageKind::Error);
}

void Station::SaveFile1Click() {
  const std::uint32_t base = Chip.MainImageBase;
  SaveArea(Images.MainFlashImage, base & ~std::uint32_t{0xF}, Chip.MainFlashStart, base,
           std::size_t{Chip.MainFlashKB} * 1024);
}

void Station::SaveDataFlashtoFile1Click() {
  SaveArea(Images.DataFlashImage, 0, Chip.DataFlashStart, 0, DataAreaBytes());
}

void Station::SavBootFlash1Click() {
  SaveArea(Images.ExtFlashImage, 0, Chip.ExtFlashStart, 0, ExtAreaBytes());
}

}  // namespace tamselgp::app
