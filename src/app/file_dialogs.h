#pragma once

#include <optional>
#include <string>

#include "app/image_operations.h"
#include "platform/prompter.h"

namespace tamselgp::app {

/// OpenDialog1: the object file choice of every loading command, which shows entry 4 first.
inline constexpr int kObjectFilterEntry = 4;
platform::FileDialogRequest ObjectFileDialog();

/// SaveDialog1: the image save choice; the entry selected decides the format (1 binary, 2 Intel HEX,
/// 3 S-records).
platform::FileDialogRequest ImageSaveDialog(int filterIndex);
/// The format of a save dialog entry; nothing for an entry the dialog does not have.
std::optional<SaveFormat> SaveFormatOfEntry(int filterIndex);
/// The name a saved file gets: as typed, or with the format's extension when the operator typed none.
std::string WithFormatExtension(const std::string& path, SaveFormat format);

/// The project file choices: OpenDialog2 and SaveDialog2.
platform::FileDialogRequest ProjectOpenDialog();
platform::FileDialogRequest ProjectSaveDialog();
/// The name a saved project gets: as typed, or with ".PQX" when the operator typed no extension.
std::string WithProjectExtension(const std::string& path);

}  // namespace tamselgp::app
