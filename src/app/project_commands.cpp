// The project commands: saving the station's state as a project, and the open flow that brings one back.
#include <algorithm>
#include <system_error>

#include "app/station.h"
#include "chip/chip_size_rules.h"
#include "fileio/utf8_path.h"
#include "link/project_check.h"
#include "link/project_config.h"
#include "link/project_save.h"
#include "link/protocol.h"

namespace tamselgp::app {
std::string Station::ProjectDataLeftOutText() const {
  return image::ProjectDataLeftOutText(images_.DataFlashImage, chip_.DataFlashKB);
}

bool Station::SaveProject(const std::string& path) {
  const std::string leftOut = ProjectDataLeftOutText();
  link::RequestSources sources = sources_;
  FillDownloadFields(sources);  // the block a download to unit 0 would send now
  const std::string error = link::WriteProjectFile(fileio::PathFromUtf8(path), sources, state_.ProjectFlags);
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
  prompter_.ShowMessage(text, platform::MessageKind::Error);  // in a command-line run also in the log
}

void Station::ReportProjectRead(const image::ProjectRead& read) {
  const std::string message(image::ProjectResultMessage(read.result));
  AppendInfo(message);
  if (read.result != image::kProjectOk) log_.AppendLine("   > " + read.detail + ".");
  if (state_.CommandLineMode) return;
  const bool sound = read.result == image::kProjectOk;
  prompter_.ShowMessage(message, sound ? platform::MessageKind::Information : platform::MessageKind::Error);
}

void Station::TakeProject(const image::ProjectContent& content) {
  const image::ProjectHeader& h = content.Header;
  state_.ProjectModelName = h.ModelName;
  chip_.SelectedChipName = h.ChipName;
  state_.ObjectFileName = h.ObjectFileName;
  settings_.QuantityLimit = h.QuantityLimit;
  settings_.SerialStep = h.SerialStep;
  chip_.SeriesCode = h.SeriesCode;  // the family byte is not taken: it is the same for every chip
  chip_.ChipIndex = h.ChipIndex;
  chip_.MainFlashKB = static_cast<std::uint16_t>(h.MainBytes / 1024);
  chip_.DataFlashKB = h.DataFlashKB;
  chip_.ExtFlashUnits = h.ExtFlashUnits;
  chip_.MainFlashStart = h.MainFlashStart;
  chip_.MainFlashEnd = h.MainFlashStart + h.MainBytes - 1;
  chip_.DataFlashStart = h.DataFlashStart;
  chip_.DataFlashEnd = h.DataFlashStart + std::uint32_t{h.DataFlashKB} * 1024 - 1;
  chip_.ExtFlashStart = h.ExtFlashStart;
  chip_.ExtFlashEnd = h.ExtFlashStart + std::uint32_t{h.ExtFlashUnits} * 256 - 1;
  state_.ProjectFlags = h.ProjectFlags;
  sums_ = h.Sums;
  config_.ConfigBinarySum = h.ConfigBinarySum;
  config_.ConfigMakerSum = h.ConfigMakerSum;
  projectConfigCopy_ = content.Config;
  // A project is the whole object: nothing of an earlier file may ride along into the units (the project
  // holds no ext flash and only the first DataFlashKB bytes of the data flash).
  image::ClearImages(images_);
  // The reader checked that both runs fit their images.
  std::copy(content.Main.begin(), content.Main.end(), images_.MainFlashImage.begin() + content.MainIndex);
  std::copy(content.Data.begin(), content.Data.end(), images_.DataFlashImage.begin());
}

void Station::ApplyProjectConfig() {
  link::ApplyProjectConfig(projectConfigCopy_, {chip_, config_, settings_, sums_, sources_.ProjectOptionByte});
}

void Station::ApplyOpenedProject() {
  chip_.SpareByte = 0;
  chip::SizeChip(chip_, chip_.SelectedChipName);
  ShowChipName(chip_.SelectedChipName);  // the chip change runs when the name differs from the one shown
  ApplyProjectConfig();                  // the project's values over the chip's defaults
  settings_.OnlineSerial = (state_.ProjectFlags & image::kProjectOnlineSerial) != 0;
  state_.FileStartAddress = chip_.MainFlashStart;
  state_.FileEndAddress = chip_.MainFlashEnd;
  state_.ObjectLoaded = true;
  Notify(&StationObserver::ObjectNamed);
  ApplyProjectConfig();
  workspace_.RefreshImageViews();
  // The settings as restored: the verify sum the images' sums use is theirs, and the front-end shows them.
  workspace_.ChooseVerifySum((settings_.InterfaceFlags & link::kInterfaceByteSums) != 0 ? image::VerifySumKind::Sum32
                                                                                        : image::VerifySumKind::Crc32);
  Notify(&StationObserver::SettingsRestored);
}

}  // namespace tamselgp::app
