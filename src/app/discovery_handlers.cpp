// The port list, the programmer search and the discovery of the units that answer it.
#include <algorithm>

#include "app/link_texts.h"
#include "app/station.h"
#include "fileio/utf8_path.h"
#include "link/connection_settings.h"

namespace tamselgp::app {

void Station::LoadPortList() {
  link::PortList list;
  const std::filesystem::path file = fileio::PathFromUtf8(State.AppDir) / link::kConnectionSettingsFileName;
  link::PortNames names;
  for (int i = 0; i < link::kChannelCount; ++i) names[i] = Channel(i).PortName;
  if (link::ReadConnectionSettingsFile(file, list, names, State.ProgrammerCount)) {
    engine_.NamePorts(names);
  } else {
    link::EnumerateSerialPorts(ports_.catalog, list, State.ProgrammerCount);
  }
  for (const std::string& notice : list.notices) AppendInfo(notice);
  Window.SetItems(ControlId::ComboBoxCOM, std::move(list.names));
  Window.SetText(ControlId::ComboBoxCOM, list.shownText);
}

void Station::UsePortList(std::vector<std::string> names) {
  if (names.size() > link::kChannelCount) names.resize(link::kChannelCount);
  if (names.empty()) return;
  State.ProgrammerCount = static_cast<std::uint8_t>(names.size());
  Window.SetText(ControlId::ComboBoxCOM, names.front());
  Window.SetItems(ControlId::ComboBoxCOM, std::move(names));
}

void Station::ScanProgrammers() {
  if (State.ProgrammerCount == 0) State.ProgrammerCount = 1;
  const std::vector<std::string> list = PortList();
  engine_.ClearPortRefusals();
  if (list.empty()) {
    AppendInfo(kEmptyPortListText);
    return;
  }
  State.FoundCount = 0;
  latestDownloads_.SearchBegan();
  patienceTicks_ = 0;
  const int count = std::min<int>({static_cast<int>(list.size()), State.ProgrammerCount, link::kChannelCount});
  for (int i = 0; i < count; ++i) {
    Window.SetText(ControlId::InfoPanel, std::string(kSearchingText));
    engine_.PrepareSearch(i, list[i]);
  }
  ports_.sleeper.SleepMs(100);
  for (int j = 0; j < count; ++j) {
    if (Channel(j).Port && Channel(j).Port->IsOpen()) engine_.SendIdentifyRequest(j);
  }
}

void Station::BitBtnFindDevClick() {
  for (int i = 0; i < std::min<int>(State.ProgrammerCount, link::kChannelCount); ++i) {
    engine_.ResetForRescan(i);
  }
  LoadPortList();
  ScanProgrammers();
}

void Station::UnitFound(int channel) {
  ++State.FoundCount;
  patienceTicks_ = 0;  // a download-only run waits anew for the units still missing
  Window.SetText(ControlId::InfoPanel, Channel(channel).Identity);
}

void Station::UnitNotFound(int /*channel*/) {
  Window.SetText(ControlId::InfoPanel, std::string(kNotFoundPanelText));
}

void Station::Timer2Timer() {
  if (State.ScanPending) {
    State.ScanPending = false;
    ScanProgrammers();
  }
  if (State.FoundCount >= State.ProgrammerCount) {
    Window.SetTimer2Enabled(false);
    if (State.CommandLineMode) StartCommandLineDownload();
  } else if (State.FirmwareUpgrading) {
    RescanAfterUpgrades();
  }
}

}  // namespace tamselgp::app
