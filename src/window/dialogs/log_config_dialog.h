#pragma once

#include <filesystem>
#include <string_view>

#include "log/log_config.h"
#include "log/log_config_file.h"
#include "platform/prompter.h"

namespace tamselgp::window {

/// Model of the log configuration dialog (TLogCfgForm). Its controls hold the configuration while the
/// program runs; the Qt view shows them and calls the handlers.
class LogConfigDialog final : public log::LogConfigControls {
 public:
  static constexpr std::string_view kCaption = "Config Log File.";
  static constexpr std::string_view kSwitchCaption = "生成Logog文件";
  static constexpr std::string_view kCreationCaption = "Log文件生成方式";
  static constexpr std::string_view kCreationItems[2] = {"系统自动生成Logo文件", "客户指定Log文件"};
  static constexpr std::string_view kModeCaption = "客户Log文件配置";
  static constexpr std::string_view kModeItems[3] = {"生成新的文件", "覆盖原文件", "追加到原文件尾部"};
  static constexpr std::string_view kNameLabel = "指定Log文件名：       ";
  static constexpr std::string_view kBrowseCaption = "浏览";
  static constexpr std::string_view kNameMissingText = "请输入有效的Log文件名称！";

  explicit LogConfigDialog(platform::Prompter& prompter) : prompter_(prompter) {}

  const log::LogConfig& Config() const { return config_; }

  // The controls' enabled states (the creation group, the customer file mode group, the browse
  // button and the name edit).
  bool CreationEnabled() const { return creationEnabled_; }
  bool CustomerControlsEnabled() const { return customerEnabled_; }
  /// Set after OKClick refused an empty name: the view moves the focus to the name edit.
  bool FocusNameEdit() const { return focusNameEdit_; }

  /// The log switch: on enables the four controls, off disables them.
  void CheckBoxLogClick(bool checked) override;
  /// The creation mode: the customer mode enables the customer controls, the automatic mode disables
  /// them; both select file mode 0.
  void RadioGrpCreatClick(log::LogCreation creation) override;
  /// The customer file mode group's own click: only the selection changes.
  void RadioGrpModClick(log::CustomerFileMode mode) override { config_.customerMode = mode; }
  /// The name edit's text as the operator types it.
  void SetCustomerFileName(std::string name) override { config_.customerFileName = std::move(name); }
  /// The browse button: a chosen file's full path goes into the name edit.
  void SpeedButtonOPClick();
  /// True when the dialog may close; a customer log without a name is refused with a message.
  bool OKClick();
  /// Every closing of the dialog, whatever closed it: the configuration is saved to `file`. False when
  /// it could not be written.
  bool FormClose(const std::filesystem::path& file);

 private:
  platform::Prompter& prompter_;
  log::LogConfig config_;
  bool creationEnabled_{true};
  bool customerEnabled_{false};
  bool focusNameEdit_{false};
};

}  // namespace tamselgp::window
