/*
 * Builds the requests for the object, image save and project file dialogs, and turns the
 * operator's choice back into a save format or a path with an extension. Filter indexes are
 * 1-based positions in each request's filter list, as SaveFormatOfEntry's cases and the
 * single-entry project dialogs show.
 */
#include "window/file_dialogs.h"

#include "image/object_format.h"

namespace tamselgp::window {

platform::FileDialogRequest ObjectFileDialog() {
  // kObjectFilterEntry picks which of these seven entries is selected when the dialog opens.
  return {.filters = {{"All Files (*.*)", "*.*"},
                      {"All Hex Files (*.Hex)", "*.Hex"},
                      {"All Renesas Mot Files (*.MOT)", "*.MOT"},
                      {"All HEX/MOT Files(*.MOT,*.s19,*.HEX)", "*.HEX;*.MOT;*.S19"},
                      {"All Motorola Files(*.S19)", "*.S19;*.S2*"},
                      {"All Binary Files (*.Bin)", "*.BIN"},
                      {"All Object Files (*.Hex,*.Bin,*.S?\?)", "*.Hex;*.Bin;*.S19;*.S28;*.MOT"}},
          .filterIndex = kObjectFilterEntry,
          .defaultExtension = "*.HEX;*.MOT;*.S19",
          .title = {}};
}

platform::FileDialogRequest ImageSaveDialog(int filterIndex) {
  return {.filters = {{"Save as Binary Files(*.BIN)", "*.BIN"},
                      {"Save as Hexidecimal Files(*.HEX)", "*.HEX"},
                      {"Save as Motor Record Files(*.MOT)", "*.MOT"}},
          .filterIndex = filterIndex,
          .defaultExtension = "*.bin",
          .title = {}};
}

// The cases follow ImageSaveDialog's entry order: 1 is binary, 2 hex and 3 S-record. Any other
// index gives nothing, and ChooseFileAndSave then saves nothing.
std::optional<SaveFormat> SaveFormatOfEntry(int filterIndex) {
  switch (filterIndex) {
    case 1:
      return SaveFormat::Binary;
    case 2:
      return SaveFormat::IntelHex;
    case 3:
      return SaveFormat::SRecord;
    default:
      return std::nullopt;
  }
}

std::string WithFormatExtension(const std::string& path, SaveFormat format) {
  // Any existing extension is kept even when it does not match the format. For example, "out.txt"
  // saved as hex stays "out.txt", while "out" becomes "out.hex".
  if (!image::ExtensionOf(path).empty()) return path;
  switch (format) {
    case SaveFormat::IntelHex:
      return path + ".hex";
    case SaveFormat::SRecord:
      return path + ".mot";
    case SaveFormat::Binary:
      break;
  }
  // Binary, and any value outside the enum, falls through to ".bin".
  return path + ".bin";
}

platform::FileDialogRequest ProjectOpenDialog() {
  return {.filters = {{"Tamselxx Project Files(*.PQX)", "*.PQX"}},
          .filterIndex = 1,
          .defaultExtension = "*.PQX",
          .title = "Open TamselGPxx Project File"};
}

platform::FileDialogRequest ProjectSaveDialog() {
  return {.filters = {{"Tamselxx Project File(*.PQX)", "*.PQX"}},
          .filterIndex = 1,
          .defaultExtension = "PQX",
          .title = "Save to TamselGPxx Project File"};
}

std::string WithProjectExtension(const std::string& path) {
  // This follows the same rule as the images: "proj" becomes "proj.PQX", and "proj.pqx" is left as
  // typed.
  return image::ExtensionOf(path).empty() ? path + ".PQX" : path;
}

}  // namespace tamselgp::window
