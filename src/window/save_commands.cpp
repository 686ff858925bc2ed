// The three image save commands: the save dialog's choice of file and format, then the core's save.
#include "window/file_dialogs.h"
#include "window/station_window.h"

namespace tamselgp::window {

void StationWindow::ChooseFileAndSave(app::Area area) {
  if (!core_.State().ObjectLoaded) return;
  const std::optional<platform::FileChoice> choice = core_.Prompter().ChooseSaveFile(ImageSaveDialog(saveFilterIndex_));
  if (!choice) return;
  saveFilterIndex_ = choice->filterIndex;
  const std::optional<app::SaveFormat> format = SaveFormatOfEntry(choice->filterIndex);
  if (!format) return;
  core_.SaveArea(area, WithFormatExtension(choice->path, *format), *format);
}

void StationWindow::SaveFile1Click() {
  ChooseFileAndSave(app::Area::Main);
}

void StationWindow::SaveDataFlashtoFile1Click() {
  ChooseFileAndSave(app::Area::Data);
}

void StationWindow::SavBootFlash1Click() {
  ChooseFileAndSave(app::Area::Ext);
}

}  // namespace tamselgp::window
