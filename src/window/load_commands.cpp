// The loading commands: first load, load more, and the data-flash and ext-flash loads. Each asks for the
// file (and, for a binary main file, the offset), then the core loads it.
#include "image/object_format.h"
#include "window/file_dialogs.h"
#include "window/station_window.h"

namespace tamselgp::window {

std::optional<std::string> StationWindow::ChooseObjectFile() {
  const std::optional<platform::FileChoice> choice = core_.Prompter().ChooseOpenFile(ObjectFileDialog());
  if (!choice) return std::nullopt;
  return choice->path;
}

std::optional<std::uint32_t> StationWindow::AskBinOffset(const std::string& path) {
  if (image::ObjectFormatOf(path) != image::ObjectFormat::Binary) return std::nullopt;
  chipDraft_ = core_.Chip();
  core_.Prompter().ShowDialog(platform::DialogId::BinOffset);
  return chipDraft_.BinLoadOffset;
}

void StationWindow::SpdBtnOpenClick() {
  if (!core_.ImagesFree()) return;
  // The images are blanked before the dialog opens, so a cancelled first load leaves them blank too.
  core_.BeginFirstLoad();
  if (const std::optional<std::string> path = ChooseObjectFile()) core_.ReadMainFile(*path, AskBinOffset(*path));
  core_.EndFirstLoad();
}

void StationWindow::SpdBtnLodMoreClick() {
  if (!core_.ImagesFree()) return;
  if (const std::optional<std::string> path = ChooseObjectFile()) {
    core_.LoadMainFile(*path, app::LoadMode::More, AskBinOffset(*path));
  }
}

void StationWindow::LoadDataFlashFile1Click() {
  if (!core_.ImagesFree()) return;
  core_.BeginAreaLoad(app::Area::Data);  // also when the dialog is cancelled
  if (const std::optional<std::string> path = ChooseObjectFile()) core_.LoadAreaFile(app::Area::Data, *path);
}

void StationWindow::LoadBootFlash1Click() {
  if (!core_.ImagesFree()) return;
  core_.BeginAreaLoad(app::Area::Ext);  // also when the dialog is cancelled
  if (const std::optional<std::string> path = ChooseObjectFile()) core_.LoadAreaFile(app::Area::Ext, *path);
}

}  // namespace tamselgp::window
