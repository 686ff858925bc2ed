#pragma once

#include <optional>
#include <string>

namespace tamselgp::platform {

enum class MessageKind { Plain, Information, Warning, Error };

enum class DialogId { About, ChipConfig, BinOffset, LogConfig, ChipSelect };

enum class DialogResult { Ok, Cancel, Closed };

/// Modal interaction with the operator: message boxes, file dialogs and the station's dialogs.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void ShowMessage(const std::string& text, MessageKind kind) = 0;
  /// An OK/Abort box; true when the operator chose OK.
  virtual bool ConfirmOkAbort(const std::string& text) = 0;
  /// Empty when the operator cancelled. The filter is in the form "HEX files (*.hex);;All files (*)".
  virtual std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& filter) = 0;
  virtual std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filter) = 0;
  /// Shows one of the station's dialogs modally; Closed means the window's close box.
  virtual DialogResult ShowDialog(DialogId dialog) = 0;
};

}  // namespace tamselgp::platform
