// The port list, the programmer search and the discovery of the units that answer it.
#include <algorithm>

#include "app/link_texts.h"
#include "app/station.h"
#include "link/connection_settings.h"
#include "link/frame_codec.h"
#include "link/identity.h"

namespace tamselgp::app {

void Station::LoadPortList() {
  link::PortList list;
  const std::filesystem::path file = std::filesystem::path(State.AppDir) / link::kConnectionSettingsFileName;
  if (!link::ReadConnectionSettingsFile(file, list, *channels_, State.ProgrammerCount)) {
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
  portRefusals_ = {};
  if (list.empty()) {
    AppendInfo(kEmptyPortListText);
    return;
  }
  State.FoundCount = 0;
  latestDownloads_.SearchBegan();
  const int count = std::min<int>({static_cast<int>(list.size()), State.ProgrammerCount, link::kChannelCount});
  for (int i = 0; i < count; ++i) {
    link::ProgrammerChannel& ch = Channel(i);
    ch.RxCount = 0;
    ch.ReplyWatchdog = link::kWatchdogOnScan;
    ch.Identified = 0;
    Window.SetGaugeProgress(ch.Gauge, 0);
    Window.SetText(ControlId::InfoPanel, std::string(kSearchingText));
    ch.PortName = list[i];
    AppendInfo("Checking Device " + std::to_string(i + 1) + " In " + ch.PortName + "............");
    if (ch.Port == nullptr) continue;
    link::CloseChannelPort(ch);  // a port still open under another name takes the new one
    OpenChannelPort(i);          // a port that cannot be opened stays closed and is not asked
  }
  ports_.sleeper.SleepMs(100);
  for (int j = 0; j < count; ++j) {
    if (Channel(j).Port && Channel(j).Port->IsOpen()) SendIdentifyRequest(j);
  }
}

void Station::BitBtnFindDevClick() {
  for (int i = 0; i < std::min<int>(State.ProgrammerCount, link::kChannelCount); ++i) {
    link::ProgrammerChannel& ch = Channel(i);
    engine_.AbandonOperation(i, "the channels were reset by a rescan");
    link::CloseChannelPort(ch);
    ch.Identified = 0;
    ch.Busy = 0;
    Window.SetGaugeProgress(ch.Gauge, 0);
    Window.SetGaugeColour(ch.Gauge, GaugeColour::Blue);
  }
  LoadPortList();
  ScanProgrammers();
}

void Station::SendIdentifyRequest(int channel) {
  link::ProgrammerChannel& ch = Channel(channel);
  std::copy(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end(), ch.TxBuffer.begin());
  if (ch.Port) ch.Port->Write(std::span<const std::uint8_t>(ch.TxBuffer.data(), link::kIdentifyRequest.size()));
}

void Station::DiscoverReply(int channel, std::size_t frameLength) {
  link::ProgrammerChannel& ch = Channel(channel);
  std::size_t inLength = frameLength;
  std::size_t decoded = 0;
  if (link::DecodeFrame(ch.FrameBuffer, inLength, ch.WorkBuffer, decoded) != link::kStatusOk) return;
  const std::span<const std::uint8_t> reply(ch.WorkBuffer.data(), decoded);
  if (reply[0] == link::kNoticeMarker) {
    engine_.HandleProgressNotice(reply, channel);
    return;
  }
  if (reply[0] == link::kIgnoredMarker) return;
  link::IdentityField identity = link::ExpectedIdentityField();
  link::IdentityField bootIdentity = link::ExpectedIdentityField();
  if (link::MatchIdentity(reply, identity, link::kIdentityTextOffset) == 0) {
    ++State.FoundCount;
    latestDownloads_.Found(channel);
    ch.Identified = 1;
    unitIdentity_.at(channel) = link::FieldText(identity);
    ch.PendingCommand = link::PendingCode::Idle;
    ch.ReplyWatchdog = link::kWatchdogOnStart;
    const std::string text = link::FieldText(identity);
    Window.SetText(ControlId::InfoPanel, text);
    engine_.ChannelLine("找到设备：" + text + "!", channel);
  } else if (link::MatchIdentityOrBoot(reply, bootIdentity, link::kIdentityTextOffset) == 0) {
    // A unit in boot mode waits for new firmware: it gets it, when the station has one, once unasked.
    unitIdentity_.at(channel) = link::IdentityText(reply, link::kIdentityTextOffset);
    if (engine_.AutoUpgradeSpent(channel)) {
      engine_.ChannelLine(kStillInBootModeText, channel);
      Window.SetGaugeColour(ch.Gauge, GaugeColour::Red);
      return;
    }
    engine_.SpendAutoUpgrade(channel);
    StartChannelUpgrade(channel);
  } else {
    ch.Identified = 0;
    Window.SetText(ControlId::InfoPanel, std::string(kNotFoundPanelText));
    engine_.ChannelLine(kNotFoundLineText, channel);
  }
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
