// The operator's operation commands: the guards, the settings, the serial step and the choice of
// channels. What happens on a channel after its starter is the operations engine's.
#include <algorithm>

#include "app/station.h"
#include "operations/operation_starters.h"
#include "text/hex_text.h"

namespace tamselgp::app {
namespace ops = operations;
using Busy = operations::StartRule::Busy;
using Sequence = operations::StartRule::Sequence;

namespace {

constexpr std::string_view kLoadObjectFileText = "请加载目标文件！";
constexpr std::string_view kSelectChipText = "请选择并确认芯片型号！";
constexpr std::string_view kConnectDeviceText = "请刷新并连接设备！";
constexpr std::string_view kImagesSendingText =
    "The images are being sent to the units: wait until those operations have ended.";
constexpr std::string_view kReadRunningText = "A read from the chip is running: wait until it has ended.";
constexpr std::uint32_t kSerialNumberBytes = 4;  // the serial number is stamped as four bytes, least significant first

}  // namespace

bool Station::ImagesFree() {
  if (!engine_.ReadRunning()) return true;
  prompter_.ShowMessage(std::string(kReadRunningText), platform::MessageKind::Information);
  return false;
}

bool Station::PassGuards(bool needObject) {
  if (needObject && !ImagesFree()) return false;
  if (needObject && !State.ObjectLoaded) {
    prompter_.ShowMessage(std::string(kLoadObjectFileText), platform::MessageKind::Information);
    return false;
  }
  if (!State.ChipSelected) {
    prompter_.ShowMessage(std::string(kSelectChipText), platform::MessageKind::Information);
    return false;
  }
  return true;
}

std::vector<int> Station::BroadcastChannels() {
  std::vector<int> chosen;
  const int found = std::min<int>(State.FoundCount, link::kChannelCount);
  for (int c = 0; c < found; ++c) {
    if (Channel(c).Identified == 1) chosen.push_back(c);
  }
  return chosen;
}

void Station::StartChannelDownload(int channel) {
  const int channels[] = {channel};
  engine_.Start(channels, ops::StartDownload,
                {.busy = Busy::Restart, .sequence = Sequence::Keep, .clearReceive = true});
}

void Station::FillDownloadFields(link::RequestSources& sources) const {
  sources.DownloadTag = downloadRandom_;
  sources.FoundCount = State.FoundCount;
  sources.ObjectFileName = State.ObjectFileName;
  sources.MainFileSum = State.MainFileSum;
}

void Station::SpdBtnDownLoadClick() {
  downloadRandom_ = static_cast<std::uint8_t>(ports_.random.Below(256));
  if (!CollectSettings() || !PassGuards(true)) return;
  FillDownloadFields(sources_);
  for (int c : BroadcastChannels()) StartChannelDownload(c);
}

void Station::SpdBtnAutoClick() {
  RunAutoProgram();
}

void Station::RunAutoProgram() {
  if (!PassGuards(true) || !CollectSettings() || !StepSerialNumber()) return;
  engine_.Start(BroadcastChannels(), ops::StartAutoProgram,
                {.busy = Busy::Skip, .sequence = Sequence::Run, .clearReceive = true});
}

void Station::RunChipCommand(ChannelStarter start, ChipCommandRule rule) {
  if (rule.settingsFirst) {
    if (!CollectSettings() || !PassGuards(rule.needObject)) return;
  } else if (!PassGuards(rule.needObject) || !CollectSettings()) {
    return;
  }
  if (rule.serialStep && !StepSerialNumber()) return;
  engine_.Start(BroadcastChannels(), start,
                {.busy = Busy::StopSequence, .sequence = Sequence::Stop, .clearReceive = rule.clearReceive});
}

void Station::RunReadCommand(ChannelStarter start) {
  if (!PassGuards(false)) return;
  if (engine_.SendingImages()) {
    // The read would write into the images while other units are being programmed from them.
    prompter_.ShowMessage(std::string(kImagesSendingText), platform::MessageKind::Information);
    return;
  }
  if (Channel(0).Identified != 1) {
    prompter_.ShowMessage(std::string(kConnectDeviceText), platform::MessageKind::Warning);
    return;
  }
  if (Channel(0).Busy || !CollectSettings()) return;
  sources_.ObjectLoaded = State.ObjectLoaded;
  const int channels[] = {0};
  engine_.Start(channels, start, {.busy = Busy::Skip, .sequence = Sequence::Stop, .clearReceive = true});
}

void Station::SpdBtnBlankChkClick() {
  RunChipCommand(ops::StartBlankCheck, {.needObject = false, .settingsFirst = true});
}
void Station::SpdBtnEraseClick() {
  RunChipCommand(ops::StartErase, {.needObject = false, .settingsFirst = true});
}
void Station::SpdBtnProgClick() {
  RunChipCommand(ops::StartProgramMain, {.serialStep = true});
}
void Station::SpdBtnVerifyClick() {
  RunChipCommand(ops::StartVerify, {});
}
void Station::WriteDataMem1Click() {
  RunChipCommand(ops::StartProgramDataFlash, {});
}
void Station::DataFlashVerif1Click() {
  RunChipCommand(ops::StartDataVerify, {});
}
void Station::ExtFlashProgram1Click() {
  RunChipCommand(ops::StartProgramExt, {});
}
void Station::ExtFlashVerify1Click() {
  RunChipCommand(ops::StartExtVerify, {});
}
void Station::WriteConfigOptionData1Click() {
  RunChipCommand(ops::StartOptionWrite, {.clearReceive = false});
}
void Station::ReadConfigOptionData1Click() {
  RunChipCommand(ops::StartOptionRead, {.needObject = false, .clearReceive = false});
}
void Station::ReadMainFlash1Click() {
  RunReadCommand(ops::StartReadMain);
}
void Station::ReadE2xDataMemory1Click() {
  RunReadCommand(ops::StartReadDataFlash);
}
void Station::ReadExtFlash1Click() {
  RunReadCommand(ops::StartReadExt);
}
void Station::ReadChipCheckSum1Click() {
  RunReadCommand(ops::StartReadChecksum);
}

bool Station::StepSerialNumber() {
  if (!Settings.OnlineSerial) return true;
  if (std::uint64_t{Settings.SerialAddress} + kSerialNumberBytes > Images.MainFlashImage.size()) {
    // A serial number cut short would program chips that all carry part of one number: refuse instead.
    prompter_.ShowMessage("Serial number address 0x" + text::HexText(Settings.SerialAddress, 8) +
                              " is outside the main flash image: nothing was programmed.",
                          platform::MessageKind::Error);
    return false;
  }
  Settings.SerialNumber += Settings.SerialStep;
  Window.SetText(ControlId::SNEdit, "0x" + text::HexText(Settings.SerialNumber, 8));
  StampSerialNumber();
  return true;
}

void Station::StampSerialNumber() {
  image::ImageBytes& image = Images.MainFlashImage;
  for (std::uint32_t i = 0; i < kSerialNumberBytes; ++i) {
    const std::uint64_t at = std::uint64_t{Settings.SerialAddress} + i;
    if (at < image.size()) image[at] = static_cast<std::uint8_t>(Settings.SerialNumber >> (8 * i));
  }
  const std::uint32_t row = Settings.SerialAddress & ~std::uint32_t{15};
  workspace_.UpdateMainViewRows(row, row + 16);
  workspace_.ShowMainChecksums(Chip.MainFlashStart, Chip.MainFlashEnd);
}

}  // namespace tamselgp::app
