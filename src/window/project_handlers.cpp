// The project commands of the window: the file dialogs before the core opens or saves a project.
#include "window/file_dialogs.h"
#include "window/station_window.h"

namespace tamselgp::window {
namespace {

constexpr std::string_view kNoChipText = "未选择并确认芯片型号！";
constexpr std::string_view kNoObjectText = "未加载目标文件！";

}  // namespace

void StationWindow::LoadProjectFile1Click() {
  // Nothing opens while the core reports its images busy; this is the same guard as the image
  // loads.
  if (!core_.ImagesFree()) return;
  if (const std::optional<platform::FileChoice> choice = core_.Prompter().ChooseOpenFile(ProjectOpenDialog())) {
    core_.OpenProject(choice->path);
  }
}

void StationWindow::SavetoProject1Click() {
  platform::Prompter& prompter = core_.Prompter();
  // Both guards report in an information box and return before any dialog, so the save dialog
  // appears only once a chip is chosen and an object is loaded.
  if (!core_.State().ChipSelected) {
    prompter.ShowMessage(std::string(kNoChipText), platform::MessageKind::Information);
    return;
  }
  if (!core_.State().ObjectLoaded) {
    prompter.ShowMessage(std::string(kNoObjectText), platform::MessageKind::Information);
    return;
  }
  const std::optional<platform::FileChoice> choice = prompter.ChooseSaveFile(ProjectSaveDialog());
  // Settings are read only after a file is chosen. A cancelled dialog saves nothing, and so does
  // an edit holding no number, whose error box has already been shown.
  if (!choice || !CollectSettings()) return;
  core_.SaveProject(WithProjectExtension(choice->path));
}

}  // namespace tamselgp::window
