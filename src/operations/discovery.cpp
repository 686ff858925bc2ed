// The programmer search and the discovery of the units that answer it, and the reset of a channel.
#include <algorithm>

#include "link/frame_codec.h"
#include "link/identity.h"
#include "operations/engine_core.h"
#include "operations/operation_handlers.h"

namespace tamselgp::operations {
namespace {

constexpr std::string_view kNotFoundLineText = "未找到设备!";
/// A unit that still waits for firmware after the upgrade discovery gave it.
constexpr std::string_view kStillInBootModeText =
    "The unit still waits for firmware after an upgrade: choose Do Firmware Upgrade to try again!";

}  // namespace

void EngineCore::ClearPortRefusals() {
  for (ChannelRecord& channel : *channels_) channel.PortRefusal.clear();
}

void EngineCore::PrepareSearch(int channel, const std::string& portName) {
  ChannelRecord& ch = Channel(channel);
  ch.RxCount = 0;
  ch.ReplyWatchdog = link::kWatchdogOnScan;
  ch.Identified = 0;
  SetGaugeProgress(channel, 0);
  ch.PortName = portName;
  reporter_.AppendInfo("Checking Device " + std::to_string(channel + 1) + " In " + ch.PortName + "............");
  if (ch.Port == nullptr) return;
  link::CloseChannelPort(ch);   // a port still open under another name takes the new one
  OpenPort(channel, portName);  // a port that cannot be opened stays closed and is not asked
}

void EngineCore::SendIdentifyRequest(int channel) {
  ChannelRecord& ch = Channel(channel);
  std::copy(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end(), ch.TxBuffer.begin());
  if (ch.Port) ch.Port->Write(std::span<const std::uint8_t>(ch.TxBuffer.data(), link::kIdentifyRequest.size()));
}

void EngineCore::DiscoverReply(int channel, std::size_t frameLength) {
  ChannelRecord& ch = Channel(channel);
  std::size_t inLength = frameLength;
  std::size_t decoded = 0;
  if (link::DecodeFrame(ch.FrameBuffer, inLength, ch.WorkBuffer, decoded) != link::kStatusOk) return;
  const std::span<const std::uint8_t> reply(ch.WorkBuffer.data(), decoded);
  if (reply[0] == link::kNoticeMarker) {
    HandleProgressNotice(reply, channel);
    return;
  }
  if (reply[0] == link::kIgnoredMarker) return;
  link::IdentityField identity = link::ExpectedIdentityField();
  link::IdentityField bootIdentity = link::ExpectedIdentityField();
  if (link::MatchIdentity(reply, identity, link::kIdentityTextOffset) == 0) {
    ch.Identified = 1;
    ch.Identity = link::FieldText(identity);
    ch.PendingCommand = link::PendingCode::Idle;
    ch.ReplyWatchdog = link::kWatchdogOnStart;
    Tell([channel](EngineObserver& observer) { observer.UnitFound(channel); });
    ChannelLine("找到设备：" + ch.Identity + "!", channel);
  } else if (link::MatchIdentityOrBoot(reply, bootIdentity, link::kIdentityTextOffset) == 0) {
    // A unit in boot mode waits for new firmware: it gets it, when the station has one, once unasked.
    ch.Identity = link::IdentityText(reply, link::kIdentityTextOffset);
    if (ch.AutoUpgradeSpent) {
      ChannelLine(kStillInBootModeText, channel);
      SetGaugeColour(channel, GaugeColour::Red);
      return;
    }
    ch.AutoUpgradeSpent = true;
    StartUpgrade(channel);
  } else {
    ch.Identified = 0;
    Tell([channel](EngineObserver& observer) { observer.UnitNotFound(channel); });
    ChannelLine(kNotFoundLineText, channel);
  }
}

void EngineCore::ResetChannel(int channel, std::string_view reason) {
  ChannelRecord& ch = Channel(channel);
  AbandonOperation(channel, reason);
  link::CloseChannelPort(ch);
  ch.RxCount = 0;
  ch.Identified = 0;
  ch.Busy = 0;
  ch.ReplyWatchdog = link::kWatchdogOnScan;
  ch.PortRefusal.clear();
  SetGaugeProgress(channel, 0);
}

void EngineCore::ResetForRescan(int channel) {
  ResetChannel(channel, "the channels were reset by a rescan");
  SetGaugeColour(channel, GaugeColour::Blue);
}

void EngineCore::ResetAllChannels() {
  for (ChannelRecord& channel : *channels_) link::ResetChannel(channel);
}

}  // namespace tamselgp::operations
