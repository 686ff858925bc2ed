#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/prompter.h"

namespace tamselgp::app {

/// The prompter of a station that runs with no operator (the command-line tools, an unattended production
/// run): the text of every box goes to `out` (none when nullptr), a box asking OK or Abort is answered OK so
/// that reading goes on, and no file dialog or modal dialog is ever answered (refused as if cancelled).
class UnattendedPrompter final : public platform::Prompter {
 public:
  explicit UnattendedPrompter(std::ostream* out = nullptr) : out_(out) {}

  void ShowMessage(const std::string& text, platform::MessageKind kind) override {
    Write(text);
    if (kind == platform::MessageKind::Error) errorShown_ = true;
  }
  bool ConfirmOkAbort(const std::string& text, platform::MessageKind) override {
    Write(text);
    confirmed_ = true;
    return true;
  }
  std::optional<platform::FileChoice> ChooseOpenFile(const platform::FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<platform::FileChoice> ChooseSaveFile(const platform::FileDialogRequest&) override {
    return std::nullopt;
  }
  platform::DialogResult ShowDialog(platform::DialogId) override { return platform::DialogResult::Closed; }

  /// An error box was shown.
  bool ErrorShown() const { return errorShown_; }
  /// An OK/Abort box (a bad line of an object file) was answered.
  bool Confirmed() const { return confirmed_; }

 private:
  void Write(const std::string& text) {
    if (out_ != nullptr) *out_ << text << '\n';
  }
  std::ostream* out_;
  bool errorShown_{false};
  bool confirmed_{false};
};

}  // namespace tamselgp::app
