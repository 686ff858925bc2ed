#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamselgp::platform {

enum class MessageKind { Plain, Information, Warning, Error };

enum class DialogId { About, ChipConfig, BinOffset, LogConfig, ChipSelect };

enum class DialogResult { Ok, Cancel, Closed };

/// One entry of a file dialog's filter list: "All Hex Files (*.Hex)" with the patterns "*.Hex".
/// Several patterns are separated by ";".
struct FileFilter {
  std::string description;
  std::string patterns;
};

/// A file dialog as the station asks for it. Filter indexes count from 1, as the operator sees them.
struct FileDialogRequest {
  std::vector<FileFilter> filters;
  int filterIndex{1};            // the entry shown first
  std::string defaultExtension;  // e.g. "*.bin"
  std::string title;             // the dialog's caption; empty for the platform's own
};

/// The operator's choice in a file dialog: the path and the filter entry selected when choosing.
struct FileChoice {
  std::string path;
  int filterIndex{1};
};

/// Modal interaction with the operator: message boxes, file dialogs and the station's dialogs.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual void ShowMessage(const std::string& text, MessageKind kind) = 0;
  /// An OK/Abort box; true when the operator chose OK.
  virtual bool ConfirmOkAbort(const std::string& text, MessageKind kind) = 0;
  /// Nothing when the operator cancelled.
  virtual std::optional<FileChoice> ChooseOpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<FileChoice> ChooseSaveFile(const FileDialogRequest& request) = 0;
  /// Shows one of the station's dialogs modally; Closed means the window's close box.
  virtual DialogResult ShowDialog(DialogId dialog) = 0;
};

}  // namespace tamselgp::platform
