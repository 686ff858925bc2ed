#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/prompter.h"

namespace tamselgp::app {

/// The station's way to the operator: the platform's boxes and dialogs, with the text of every box also
/// handed to `echo` first. In command-line mode the station writes it to the information pane, so a box
/// that waits for an operator on an unattended line is seen in the pane and its mirror, and recorded in
/// the log. A station that runs with no operator at all (a download-only run) shows no box: the echo is
/// all there is, and a box asking OK or Abort is answered Abort, as nobody confirmed going on.
class EchoingPrompter final : public platform::Prompter {
 public:
  EchoingPrompter(platform::Prompter& inner, std::function<void(const std::string&)> echo)
      : inner_(inner), echo_(std::move(echo)) {}

  /// From now on boxes are echoed only, never shown (true), or shown as well (false, the default).
  void SetUnattended(bool unattended) { unattended_ = unattended; }

  void ShowMessage(const std::string& text, platform::MessageKind kind) override {
    echo_(text);
    if (!unattended_) inner_.ShowMessage(text, kind);
  }
  bool ConfirmOkAbort(const std::string& text, platform::MessageKind kind) override {
    echo_(text);
    return !unattended_ && inner_.ConfirmOkAbort(text, kind);
  }
  std::optional<platform::FileChoice> ChooseOpenFile(const platform::FileDialogRequest& request) override {
    return inner_.ChooseOpenFile(request);
  }
  std::optional<platform::FileChoice> ChooseSaveFile(const platform::FileDialogRequest& request) override {
    return inner_.ChooseSaveFile(request);
  }
  platform::DialogResult ShowDialog(platform::DialogId dialog) override { return inner_.ShowDialog(dialog); }

 private:
  platform::Prompter& inner_;
  std::function<void(const std::string&)> echo_;
  bool unattended_{false};
};

}  // namespace tamselgp::app
