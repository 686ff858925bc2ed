// The workspace's saves: the main, data and extended flash to a binary, HEX or S-record file.
#include <algorithm>

#include "app/image_workspace.h"
#include "fileio/utf8_path.h"
#include "image/byte_range.h"
#include "image/image_file_service.h"

namespace tamselgp::app {

ImageWorkspace::AreaSave ImageWorkspace::AreaSaveOf(Area area) const {
  switch (area) {
    case Area::Main: {
      const std::uint32_t base = chip_.MainImageBase;
      return {images_.MainFlashImage, base & ~std::uint32_t{0xF}, chip_.MainFlashStart, base,
              std::size_t{chip_.MainFlashKB} * 1024};
    }
    case Area::Data:
      return {images_.DataFlashImage, 0, chip_.DataFlashStart, 0, DataAreaBytes()};
    case Area::Ext:
      break;
  }
  return {images_.ExtFlashImage, 0, chip_.ExtFlashStart, 0, ExtAreaBytes()};
}

bool ImageWorkspace::SaveArea(Area area, const std::string& path, SaveFormat format) {
  const AreaSave save = AreaSaveOf(area);
  const std::filesystem::path file = fileio::PathFromUtf8(path);
  const image::IndexRange records = image::FirstBytes(save.bytes, save.recordsFrom);
  bool saved = false;
  switch (format) {
    case SaveFormat::Binary: {
      const image::IndexRange range = image::FirstBytes(save.bytes);
      saved = image::DoSaveBufferToBinFileRT(file, save.image.subspan(std::min(save.binaryFrom, save.image.size())),
                                             range.start, range.end);
      break;
    }
    case SaveFormat::IntelHex:
      saved = image::DoSaveBufferToHexFileRT(file, save.image, save.address, records.start, records.end);
      break;
    case SaveFormat::SRecord:
      saved = image::DoSaveBufferToMotFileRT(file, save.image, save.address, records.start, records.end);
      break;
  }
  // A save that did not reach the disk must not pass for a saved image.
  if (!saved) prompter_.ShowMessage("Cannot write file \"" + path + "\".", platform::MessageKind::Error);
  return saved;
}

}  // namespace tamselgp::app
