#pragma once

#include <cstdint>
#include <string>

namespace tamselgp::app {

/// The state every subsystem of the station reads and writes; one instance, owned by the station.
/// Flags hold 0 or 1 as bools; the defaults are those of the start-up reset.
struct SharedState {
  // The station's folders (StationFolders), each with a trailing separator: the settings ("ConfigKvd.ini",
  // "GenLogX.cfg") and the data ("ResDW.Txt", the log folder). The executable's folder when it is writable.
  std::string AppDir;
  std::string DataDir;
  bool ObjectLoaded{false};
  bool ChipSelected{false};
  std::string ObjectFileName;
  std::uint8_t ProgrammerCount{8};  // channels in use, 1..10
  std::uint8_t FoundCount{0};
  bool CommandLineMode{false};
  bool DownloadOnlyMode{false};
  std::string CommandLineProject;
  bool ScanPending{false};
  // FirmwareReady is the station's Firmware().Ready, beside the firmware it describes.
  bool FirmwareUpgrading{false};
  std::uint32_t MainFileSum{0};  // byte sums of the last files loaded into each image
  std::uint32_t DataFileSum{0};
  std::uint32_t ExtFileSum{0};
  std::uint32_t FileStartAddress{0};  // first and last address of the last main object file
  std::uint32_t FileEndAddress{0};
  std::uint8_t ProjectFlags{0};  // of the last opened project, written into every saved one; bit 3 on-line serial
  std::string ProjectModelName;  // the model name the last opened project carried
};

}  // namespace tamselgp::app
