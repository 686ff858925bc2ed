// The three image save commands: the save dialog's choice of file and format, then the workspace's save.
#include "app/file_dialogs.h"
#include "app/station.h"

namespace tamselgp::app {

void Station::ChooseFileAndSave(Area area) {
  if (!State.ObjectLoaded) return;
  const std::optional<platform::FileChoice> choice = prompter_.ChooseSaveFile(ImageSaveDialog(saveFilterIndex_));
  if (!choice) return;
  saveFilterIndex_ = choice->filterIndex;
  const std::optional<SaveFormat> format = SaveFormatOfEntry(choice->filterIndex);
  if (!format) return;
  workspace_.SaveArea(area, WithFormatExtension(choice->path, *format), *format);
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
