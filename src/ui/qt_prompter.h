/*
 * Declares the Qt prompter, which holds the parent widget for its modal boxes and a map from
 * dialog id to the function that runs that dialog, both filled in through setters.
 */
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "platform/prompter.h"

namespace tamselgp::ui {

/// Message boxes, file dialogs and the station's dialogs, all modal over the main window.
class QtPrompter final : public platform::Prompter {
 public:
  using DialogRunner = std::function<platform::DialogResult()>;

  void SetParent(QWidget* parent) { parent_ = parent; }
  // Registering an id a second time replaces its runner.
  void SetDialog(platform::DialogId id, DialogRunner runner) { dialogs_[id] = std::move(runner); }

  void ShowMessage(const std::string& text, platform::MessageKind kind) override;
  bool ConfirmOkAbort(const std::string& text, platform::MessageKind kind) override;
  std::optional<platform::FileChoice> ChooseOpenFile(const platform::FileDialogRequest& request) override;
  std::optional<platform::FileChoice> ChooseSaveFile(const platform::FileDialogRequest& request) override;
  platform::DialogResult ShowDialog(platform::DialogId dialog) override;

 private:
  // QPointer becomes null when the widget is destroyed, so later boxes are then created without a
  // parent instead of with a dangling one.
  QPointer<QWidget> parent_;
  std::map<platform::DialogId, DialogRunner> dialogs_;
};

}  // namespace tamselgp::ui
