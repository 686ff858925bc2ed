#include "app/station_folders.h"

#include <filesystem>
#include <system_error>

#include "app/station.h"
#include "fileio/utf8_path.h"
#include "fileio/writable_folder.h"

namespace tamselgp::app {
namespace {

/// `base`/tamselgp/, where `base` is the variable when it is absolute, else $HOME + `fallback`; empty
/// when neither gives an absolute folder.
std::string UserFolder(const std::string& variable, const std::string& home, const char* fallback) {
  std::filesystem::path base;
  if (!variable.empty() && fileio::PathFromUtf8(variable).is_absolute()) {
    base = fileio::PathFromUtf8(variable);
  } else if (!home.empty() && fileio::PathFromUtf8(home).is_absolute()) {
    base = fileio::PathFromUtf8(home) / fallback;
  } else {
    return {};
  }
  return WithTrailingSeparator(fileio::Utf8Text(base / kUserFolderName));
}

}  // namespace

StationFolders ChooseStationFolders(const std::string& programDir, bool programDirWritable,
                                    const platform::UserFolderVariables& variables) {
  const std::string program = WithTrailingSeparator(programDir);
  if (programDirWritable) return {program, program};
  std::string settings = UserFolder(variables.configHome, variables.home, ".config");
  std::string data = UserFolder(variables.dataHome, variables.home, ".local/share");
  return {settings.empty() ? program : settings, data.empty() ? program : data};
}

StationFolders StationFoldersFor(const std::string& programDir) {
#ifdef _WIN32
  return ChooseStationFolders(programDir, true, {});
#else
  const StationFolders folders = ChooseStationFolders(
      programDir, fileio::CanCreateFilesIn(fileio::PathFromUtf8(programDir)), platform::ReadUserFolderVariables());
  // A folder that cannot be made is reported where its first file is written, as a missing one was.
  std::error_code ignored;
  std::filesystem::create_directories(fileio::PathFromUtf8(folders.settings), ignored);
  std::filesystem::create_directories(fileio::PathFromUtf8(folders.data), ignored);
  return folders;
#endif
}

}  // namespace tamselgp::app
