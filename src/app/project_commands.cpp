// The project commands: saving the station's state as a project, and the open flow that brings one back.
#include <algorithm>
#include <system_error>

#include "app/file_dialogs.h"
#include "app/station.h"
#include "chip/chip_size_rules.h"
#include "fileio/utf8_path.h"
#include "link/project_check.h"
#include "link/project_config.h"
#include "link/project_save.h"

namespace tamselgp::app {
namespace {

constexpr std::string_view kNoChipText = "未选择并确认芯片型号！";
constexpr std::string_view kNoObjectText = "未加载目标文件！";
constexpr int kFileNamePanel = 2;

}  // namespace

void Station::LoadProjectFile1Click() {
  if (!ImagesFree()) return;
  if (const std::optional<platform::FileChoice> choice = prompter_.ChooseOpenFile(ProjectOpenDialog())) {
    OpenProject(choice->path);
  }
}

void Station::SavetoProject1Click() {
  if (!State.ChipSelected) {
    prompter_.ShowMessage(std::string(kNoChipText), platform::MessageKind::Information);
    return;
  }
  if (!State.ObjectLoaded) {
    prompter_.ShowMessage(std::string(kNoObjectText), platform::MessageKind::Information);
    return;
  }
  const std::optional<platform::FileChoice> choice = prompter_.ChooseSaveFile(ProjectSaveDialog());
  if (!choice || !CollectSettings()) return;
  SaveProject(WithProjectExtension(choice->path));
}

std::string Station::ProjectDataLeftOutText() const {
  return image::ProjectDataLeftOutText(Images.DataFlashImage, Chip.DataFlashKB);
}

bool Station::SaveProject(const std::string& path) {
  const std::string leftOut = ProjectDataLeftOutText();
  link::RequestSources sources = sources_;
  FillDownloadFields(sources);  // the block a download to unit 0 would send now
  const std::string error = link::WriteProjectFile(fileio::PathFromUtf8(path), sources, State.ProjectFlags);
  if (!error.empty()) {
    prompter_.ShowMessage(error, platform::MessageKind::Error);
    return false;
  }
  if (!leftOut.empty()) AppendInfo(leftOut);  // the save still happens: the format stores no more
  const std::string created = "Created Project File : " + path;
  prompter_.ShowMessage(created, platform::MessageKind::Information);
  AppendInfo(created);
  return true;
}

bool Station::OpenProject(const std::string& path) {
  AppendInfo("Load Quorix Project file of \"" + path + "\" at " + ports_.clock.ShortDate());
  std::error_code missing;
  const std::filesystem::path file = fileio::PathFromUtf8(path);
  if (!std::filesystem::exists(file, missing)) return false;
  // The file and then its content: a project that passes the sum but names no chip of the table, moves
  // an area off the chip or carries sums that do not describe its image is refused before anything of it
  // is taken.
  const image::ProjectRead read = link::ReadCheckedProject(file);
  if (!read.openError.empty()) {
    ProjectFileError("Cannot open file \"" + path + "\". " + read.openError);
    return false;
  }
  ReportProjectRead(read);
  if (!read.content) return false;
  TakeProject(*read.content);
  ApplyOpenedProject();
  return true;
}

void Station::ProjectFileError(const std::string& text) {
  prompter_.ShowMessage(text, platform::MessageKind::Error);  // in a command-line run also in the pane
}

void Station::ReportProjectRead(const image::ProjectRead& read) {
  const std::string message(image::ProjectResultMessage(read.result));
  AppendInfo(message);
  if (read.result != image::kProjectOk) Window.Info().AppendLine("   > " + read.detail + ".");
  if (State.CommandLineMode) return;
  const bool sound = read.result == image::kProjectOk;
  prompter_.ShowMessage(message, sound ? platform::MessageKind::Information : platform::MessageKind::Error);
}

void Station::TakeProject(const image::ProjectContent& content) {
  const image::ProjectHeader& h = content.Header;
  State.ProjectModelName = h.ModelName;
  Chip.SelectedChipName = h.ChipName;
  State.ObjectFileName = h.ObjectFileName;
  Settings.QuantityLimit = h.QuantityLimit;
  Settings.SerialStep = h.SerialStep;
  Chip.SeriesCode = h.SeriesCode;  // the family byte is not taken: it is the same for every chip
  Chip.ChipIndex = h.ChipIndex;
  Chip.MainFlashKB = static_cast<std::uint16_t>(h.MainBytes / 1024);
  Chip.DataFlashKB = h.DataFlashKB;
  Chip.ExtFlashUnits = h.ExtFlashUnits;
  Chip.MainFlashStart = h.MainFlashStart;
  Chip.MainFlashEnd = h.MainFlashStart + h.MainBytes - 1;
  Chip.DataFlashStart = h.DataFlashStart;
  Chip.DataFlashEnd = h.DataFlashStart + std::uint32_t{h.DataFlashKB} * 1024 - 1;
  Chip.ExtFlashStart = h.ExtFlashStart;
  Chip.ExtFlashEnd = h.ExtFlashStart + std::uint32_t{h.ExtFlashUnits} * 256 - 1;
  State.ProjectFlags = h.ProjectFlags;
  Sums = h.Sums;
  Config.ConfigBinarySum = h.ConfigBinarySum;
  Config.ConfigMakerSum = h.ConfigMakerSum;
  ProjectConfigCopy = content.Config;
  // A project is the whole object: nothing of an earlier file may ride along into the units (the project
  // holds no ext flash and only the first DataFlashKB bytes of the data flash).
  image::ClearImages(Images);
  // The reader checked that both runs fit their images.
  std::copy(content.Main.begin(), content.Main.end(), Images.MainFlashImage.begin() + content.MainIndex);
  std::copy(content.Data.begin(), content.Data.end(), Images.DataFlashImage.begin());
}

void Station::ApplyProjectConfig() {
  link::ApplyProjectConfig(ProjectConfigCopy, {Chip, Config, Settings, Sums, sources_.ProjectOptionByte});
}

void Station::ApplyOpenedProject() {
  Chip.SpareByte = 0;
  chip::SizeChip(Chip, Chip.SelectedChipName);
  ShowChipName(Chip.SelectedChipName);  // the chip change runs when the name differs from the one shown
  ApplyProjectConfig();                 // the project's values over the chip's defaults
  Settings.OnlineSerial = (State.ProjectFlags & image::kProjectOnlineSerial) != 0;
  State.FileStartAddress = Chip.MainFlashStart;
  State.FileEndAddress = Chip.MainFlashEnd;
  State.ObjectLoaded = true;
  Window.SetText(ControlId::ProductEdit, State.ObjectFileName);
  Window.SetStatusText(kFileNamePanel, State.ObjectFileName);
  ApplyProjectConfig();
  workspace_.RefreshImageViews();
  ApplySettings();
}

}  // namespace tamselgp::app
