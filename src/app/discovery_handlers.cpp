// The port list, the programmer search and the discovery of the units that answer it.
#include <algorithm>

#include "app/link_texts.h"
#include "app/station.h"
#include "fileio/utf8_path.h"
#include "link/connection_settings.h"

namespace tamselgp::app {

void Station::LoadPortList() {
  link::PortList list;
  const std::filesystem::path file = fileio::PathFromUtf8(state_.AppDir) / link::kConnectionSettingsFileName;
  link::PortNames names;
  // The channels' current port names go in, and the settings file may overwrite them; they reach
  // the engine only when the file was read.
  for (int i = 0; i < link::kChannelCount; ++i) names[i] = Channel(i).PortName;
  if (link::ReadConnectionSettingsFile(file, list, names, state_.ProgrammerCount)) {
    engine_.NamePorts(names);
  } else {
    // Without a readable settings file, the serial ports are enumerated instead.
    link::EnumerateSerialPorts(ports_.catalog, list, state_.ProgrammerCount);
  }
  for (const std::string& notice : list.notices) AppendInfo(notice);
  portList_ = std::move(list.names);
  portListText_ = list.shownText;
  Notify(&StationObserver::PortListChanged);
}

void Station::UsePortList(std::vector<std::string> names) {
  // At most kChannelCount names are kept; an empty list changes neither the list nor the
  // programmer count.
  if (names.size() > link::kChannelCount) names.resize(link::kChannelCount);
  if (names.empty()) return;
  state_.ProgrammerCount = static_cast<std::uint8_t>(names.size());
  portListText_ = names.front();
  portList_ = std::move(names);
  Notify(&StationObserver::PortListChanged);
}

void Station::ScanProgrammers() {
  // A count of zero is raised to one, so the first port is always searched.
  if (state_.ProgrammerCount == 0) state_.ProgrammerCount = 1;
  const std::vector<std::string> list = PortList();
  engine_.ClearPortRefusals();
  if (list.empty()) {
    AppendInfo(kEmptyPortListText);
    return;
  }
  state_.FoundCount = 0;
  latestDownloads_.SearchBegan();
  patienceTicks_ = 0;
  // Example: 3 listed ports with 4 configured programmers searches 3 channels.
  const int count = std::min<int>({static_cast<int>(list.size()), state_.ProgrammerCount, link::kChannelCount});
  for (int i = 0; i < count; ++i) {
    Notify(&StationObserver::SearchTextChanged, std::string(kSearchingText));
    engine_.PrepareSearch(i, list[i]);
  }
  // One 100 ms pause follows the preparation of all ports; then only channels whose port opened
  // are sent an identify request.
  ports_.sleeper.SleepMs(100);
  for (int j = 0; j < count; ++j) {
    if (Channel(j).Port && Channel(j).Port->IsOpen()) engine_.SendIdentifyRequest(j);
  }
}

void Station::Rescan() {
  for (int i = 0; i < std::min<int>(state_.ProgrammerCount, link::kChannelCount); ++i) {
    engine_.ResetForRescan(i);
  }
  LoadPortList();
  ScanProgrammers();
}

void Station::UnitFound(int channel) {
  ++state_.FoundCount;
  patienceTicks_ = 0;  // a download-only run waits anew for the units still missing
  Notify(&StationObserver::SearchTextChanged, Channel(channel).Identity);
}

void Station::UnitNotFound(int /*channel*/) {
  Notify(&StationObserver::SearchTextChanged, std::string(kNotFoundPanelText));
}

void Station::SearchTick() {
  if (state_.ScanPending) {
    state_.ScanPending = false;
    ScanProgrammers();
  }
  // Once as many units have answered as are configured, the timer stops and a command-line run
  // starts its download.
  if (state_.FoundCount >= state_.ProgrammerCount) {
    ArmSearchTimer(false);
    if (state_.CommandLineMode) StartCommandLineDownload();
  } else if (state_.FirmwareUpgrading) {
    // While upgrades run, RescanAfterUpgrades searches again only after every channel in use has
    // finished upgrading.
    RescanAfterUpgrades();
  }
}

}  // namespace tamselgp::app
