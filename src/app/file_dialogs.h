#pragma once

#include "platform/prompter.h"

namespace tamselgp::app {

/// OpenDialog1: the object file choice of every loading command, which shows entry 4 first.
inline constexpr int kObjectFilterEntry = 4;
platform::FileDialogRequest ObjectFileDialog();

/// SaveDialog1: the image save choice; the entry selected decides the format.
enum SaveFormat { kSaveBinary = 1, kSaveHex = 2, kSaveMot = 3 };
platform::FileDialogRequest ImageSaveDialog(int filterIndex);

/// The extension of a file name: from its last "." on, "" when it has none.
std::string ExtensionOf(const std::string& path);
/// The file name without its folder.
std::string FileNameOf(const std::string& path);

}  // namespace tamselgp::app
