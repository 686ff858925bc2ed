/*
 * Handlers of the log configuration dialog. Clicks update the held LogConfig and the enabled
 * states the view reads. OKClick checks the customer file name before the dialog may close, and
 * FormClose writes the configuration to the given file.
 */
#include "window/dialogs/log_config_dialog.h"

namespace tamselgp::window {

void LogConfigDialog::CheckBoxLogClick(bool checked) {
  config_.enabled = checked;
  creationEnabled_ = checked;
  customerEnabled_ = checked;
}

void LogConfigDialog::RadioGrpCreatClick(log::LogCreation creation) {
  config_.creation = creation;
  customerEnabled_ = creation == log::LogCreation::Customer;
  // Every change of creation mode also resets the customer file mode to NewFile, whatever the
  // operator chose before.
  config_.customerMode = log::CustomerFileMode::NewFile;
}

void LogConfigDialog::SpeedButtonOPClick() {
  platform::FileDialogRequest request;
  request.filters = {{"All Log Files(*.Log,*.Txt)", "*.log;*.Txt"}};
  request.defaultExtension = "*.log";
  if (const auto choice = prompter_.ChooseOpenFile(request)) config_.customerFileName = choice->path;
}

bool LogConfigDialog::OKClick() {
  focusNameEdit_ = false;
  // Only customer creation needs a name, so automatic creation closes even with an empty name
  // edit.
  if (config_.creation == log::LogCreation::Customer && config_.customerFileName.empty()) {
    prompter_.ShowMessage(std::string(kNameMissingText), platform::MessageKind::Plain);
    focusNameEdit_ = true;
    return false;
  }
  return true;
}

bool LogConfigDialog::FormClose(const std::filesystem::path& file) {
  return log::SaveLogConfig(file, config_);
}

}  // namespace tamselgp::window
