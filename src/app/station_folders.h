#pragma once

// Where the station keeps its files. The program folder when the station may write there, as a line PC's
// copied folder and the unattended supervisors expect; for an installed program (/usr/bin) the user's
// folders instead (docs/station.md, "Where the station keeps its files").

#include <string>

#include "platform/user_folders.h"

namespace tamselgp::app {

/// The two folders, each with the platform's separator at its end.
struct StationFolders {
  std::string settings;  // "ConfigKvd.ini" and "GenLogX.cfg"
  std::string data;      // "ResDW.Txt" and the log folder RuzodiLogS (with the production record)
};

inline constexpr const char* kUserFolderName = "tamselgp";

/// The rule: a writable program folder holds everything. Otherwise the settings go to
/// $XDG_CONFIG_HOME/tamselgp/ (default $HOME/.config/tamselgp/) and the data to $XDG_DATA_HOME/tamselgp/
/// (default $HOME/.local/share/tamselgp/); a variable that is not an absolute path counts as unset, as the
/// XDG base directories say. Without HOME and those variables the program folder stays.
StationFolders ChooseStationFolders(const std::string& programDir, bool programDirWritable,
                                    const platform::UserFolderVariables& variables);

/// The rule on this system. On Windows the program folder always (its logs go to the drive root, as
/// before); elsewhere the program folder is probed (fileio::CanCreateFilesIn, which leaves nothing
/// behind), the environment read, and user folders chosen are created.
StationFolders StationFoldersFor(const std::string& programDir);

}  // namespace tamselgp::app
