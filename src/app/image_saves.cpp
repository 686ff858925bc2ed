// The workspace's saves: the main, data and extended flash to a binary, HEX or S-record file.
#include "app/image_workspace.h"
#include "chip/chip_image_areas.h"
#include "fileio/utf8_path.h"

namespace tamselgp::app {

bool ImageWorkspace::SaveArea(Area area, const std::string& path, SaveFormat format) {
  const bool saved = image::SaveAreaFile(fileio::PathFromUtf8(path), chip::AreaSaveOf(chip_, images_, area), format);
  // A save that did not reach the disk must not pass for a saved image.
  if (!saved) prompter_.ShowMessage("Cannot write file \"" + path + "\".", platform::MessageKind::Error);
  return saved;
}

}  // namespace tamselgp::app
