// The loading commands: first load, load more, and the data-flash and ext-flash loads. Each asks for the
// file (and, for a binary main file, the offset), then the workspace loads it.
#include "app/file_dialogs.h"
#include "app/station.h"
#include "image/object_format.h"

namespace tamselgp::app {

std::optional<std::string> Station::ChooseObjectFile() {
  const std::optional<platform::FileChoice> choice = prompter_.ChooseOpenFile(ObjectFileDialog());
  if (!choice) return std::nullopt;
  return choice->path;
}

std::optional<std::uint32_t> Station::AskBinOffset(const std::string& path) {
  if (image::ObjectFormatOf(path) != image::ObjectFormat::Binary) return std::nullopt;
  prompter_.ShowDialog(platform::DialogId::BinOffset);
  return Chip.BinLoadOffset;
}

void Station::SpdBtnOpenClick() {
  if (!ImagesFree()) return;
  // The images are blanked before the dialog opens, so a cancelled first load leaves them blank too.
  workspace_.BeginFirstLoad();
  if (const std::optional<std::string> path = ChooseObjectFile()) workspace_.ReadMainFile(*path, AskBinOffset(*path));
  workspace_.EndFirstLoad();
}

void Station::SpdBtnLodMoreClick() {
  if (!ImagesFree()) return;
  if (const std::optional<std::string> path = ChooseObjectFile()) {
    workspace_.LoadMainFile(*path, LoadMode::More, AskBinOffset(*path));
  }
}

void Station::LoadDataFlashFile1Click() {
  if (!ImagesFree()) return;
  State.DataFileSum = 0;  // also when the dialog is cancelled
  if (const std::optional<std::string> path = ChooseObjectFile()) workspace_.LoadAreaFile(Area::Data, *path);
}

void Station::LoadBootFlash1Click() {
  if (!ImagesFree()) return;
  State.ExtFileSum = 0;  // also when the dialog is cancelled
  if (const std::optional<std::string> path = ChooseObjectFile()) workspace_.LoadAreaFile(Area::Ext, *path);
}

}  // namespace tamselgp::app
