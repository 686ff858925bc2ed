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

// Commands that touch the images check this first. While a chip read is filling the images, it
// shows a box and returns false.
bool Station::ImagesFree() {
  if (!engine_.ReadRunning()) return true;
  prompter_.ShowMessage(std::string(kReadRunningText), platform::MessageKind::Information);
  return false;
}

// Zeroes the file sum of the data or ext area about to be loaded; Main keeps its sum.
void Station::BeginAreaLoad(Area area) {
  if (area == Area::Data) state_.DataFileSum = 0;
  if (area == Area::Ext) state_.ExtFileSum = 0;
}

// Checks run in order: a running read, a loaded object, then a selected chip, and each failure
// shows its own box. With needObject false, only the chip selection is checked.
bool Station::PassGuards(bool needObject) {
  if (needObject && !ImagesFree()) return false;
  if (needObject && !state_.ObjectLoaded) {
    prompter_.ShowMessage(std::string(kLoadObjectFileText), platform::MessageKind::Information);
    return false;
  }
  if (!state_.ChipSelected) {
    prompter_.ShowMessage(std::string(kSelectChipText), platform::MessageKind::Information);
    return false;
  }
  return true;
}

// Takes found channels only, clamped to kChannelCount, whose unit is identified, in ascending
// channel order. An empty result starts nothing.
std::vector<int> Station::BroadcastChannels() {
  std::vector<int> chosen;
  const int found = std::min<int>(state_.FoundCount, link::kChannelCount);
  for (int c = 0; c < found; ++c) {
    if (Channel(c).Identified == 1) chosen.push_back(c);
  }
  return chosen;
}

// Each channel is started separately with the download starter, with its busy rule set to Restart
// and the sequence kept.
void Station::StartChannelDownload(int channel) {
  const int channels[] = {channel};
  engine_.Start(channels, ops::StartDownload,
                {.busy = Busy::Restart, .sequence = Sequence::Keep, .clearReceive = true});
}

void Station::FillDownloadFields(link::RequestSources& sources) const {
  sources.DownloadTag = downloadRandom_;
  sources.FoundCount = state_.FoundCount;
  sources.ObjectFileName = state_.ObjectFileName;
  sources.MainFileSum = state_.MainFileSum;
}

// The 0..255 tag is drawn before the guards, so even a refused attempt consumes a new tag.
// Settings are read before the guards here, unlike RunAutoProgram. The download fields reach
// sources_ only after both pass.
void Station::Download() {
  downloadRandom_ = static_cast<std::uint8_t>(ports_.random.Below(256));
  if (!ReadSettings() || !PassGuards(true)) return;
  FillDownloadFields(sources_);
  for (int c : BroadcastChannels()) StartChannelDownload(c);
}

// The serial number is stepped last, so a start refused by the guards or the settings never
// consumes a number.
void Station::RunAutoProgram() {
  if (!PassGuards(true) || !ReadSettings() || !StepSerialNumber()) return;
  engine_.Start(BroadcastChannels(), ops::StartAutoProgram,
                {.busy = Busy::Skip, .sequence = Sequence::Run, .clearReceive = true});
}

// settingsFirst only swaps whether settings or guards are checked first. The serial step always
// comes after both, so a refused command leaves the serial number untouched.
void Station::RunChipCommand(ChannelStarter start, ChipCommandRule rule) {
  if (rule.settingsFirst) {
    if (!ReadSettings() || !PassGuards(rule.needObject)) return;
  } else if (!PassGuards(rule.needObject) || !ReadSettings()) {
    return;
  }
  if (rule.serialStep && !StepSerialNumber()) return;
  engine_.Start(BroadcastChannels(), start,
                {.busy = Busy::StopSequence, .sequence = Sequence::Stop, .clearReceive = rule.clearReceive});
}

// Reads run on channel 0 alone and write into the images. They are refused while images are being
// sent or while channel 0 has no identified unit, and skipped without a box while it is busy.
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
  if (Channel(0).Busy || !ReadSettings()) return;
  // The read operation receives whether an object was loaded before it started.
  sources_.ObjectLoaded = state_.ObjectLoaded;
  const int channels[] = {0};
  engine_.Start(channels, start, {.busy = Busy::Skip, .sequence = Sequence::Stop, .clearReceive = true});
}

void Station::Run(Operation operation) {
  switch (operation) {
    case Operation::Download:
      return Download();
    case Operation::AutoProgram:
      return RunAutoProgram();
    case Operation::BlankCheck:
      // Blank check and erase read settings before the guards and need no object. Program alone
      // asks for the serial step.
      return RunChipCommand(ops::StartBlankCheck, {.needObject = false, .settingsFirst = true});
    case Operation::Erase:
      return RunChipCommand(ops::StartErase, {.needObject = false, .settingsFirst = true});
    case Operation::Program:
      return RunChipCommand(ops::StartProgramMain, {.serialStep = true});
    case Operation::Verify:
      return RunChipCommand(ops::StartVerify, {});
    case Operation::ProgramDataFlash:
      return RunChipCommand(ops::StartProgramDataFlash, {});
    case Operation::VerifyDataFlash:
      return RunChipCommand(ops::StartDataVerify, {});
    case Operation::ProgramExtFlash:
      return RunChipCommand(ops::StartProgramExt, {});
    case Operation::VerifyExtFlash:
      return RunChipCommand(ops::StartExtVerify, {});
    case Operation::WriteOptions:
      return RunChipCommand(ops::StartOptionWrite, {.clearReceive = false});
    case Operation::ReadOptions:
      return RunChipCommand(ops::StartOptionRead, {.needObject = false, .clearReceive = false});
    case Operation::ReadMainFlash:
      return RunReadCommand(ops::StartReadMain);
    case Operation::ReadDataFlash:
      return RunReadCommand(ops::StartReadDataFlash);
    case Operation::ReadExtFlash:
      return RunReadCommand(ops::StartReadExt);
    case Operation::ReadChecksums:
      return RunReadCommand(ops::StartReadChecksum);
    case Operation::OffLineStart:
      return StartOffLine();
    case Operation::FirmwareUpgrade:
      return UpgradeFirmware();
  }
}

// With no settings source, the current settings stand and the read counts as passed.
bool Station::ReadSettings() {
  return settingsSource_ == nullptr || settingsSource_->ReadSettings(settings_);
}

// With online serial off, nothing is stamped and the step passes. The bound is checked in 64 bits
// so an address near the top cannot wrap. With a 0x10000-byte image, 0xFFFC passes, while 0xFFFD +
// 4 = 0x10001 is refused.
bool Station::StepSerialNumber() {
  if (!settings_.OnlineSerial) return true;
  if (std::uint64_t{settings_.SerialAddress} + kSerialNumberBytes > images_.MainFlashImage.size()) {
    // A serial number cut short would program chips that all carry part of one number: refuse instead.
    prompter_.ShowMessage("Serial number address 0x" + text::HexText(settings_.SerialAddress, 8) +
                              " is outside the main flash image: nothing was programmed.",
                          platform::MessageKind::Error);
    return false;
  }
  // The step is added before stamping, so the first chip carries the start number plus one step.
  // Observers are told before the image changes.
  settings_.SerialNumber += settings_.SerialStep;
  Notify(&StationObserver::SerialNumberStepped);
  StampSerialNumber();
  return true;
}

// Writes the low byte first, so serial 0x12345678 at 0x100 puts 78 56 34 12 in bytes 0x100..0x103.
// The per-byte check keeps each write inside the image.
void Station::StampSerialNumber() {
  image::ImageBytes& image = images_.MainFlashImage;
  for (std::uint32_t i = 0; i < kSerialNumberBytes; ++i) {
    const std::uint64_t at = std::uint64_t{settings_.SerialAddress} + i;
    if (at < image.size()) image[at] = static_cast<std::uint8_t>(settings_.SerialNumber >> (8 * i));
  }
  // The redraw runs from the 16-aligned row through the next 16 bytes, because the four bytes can
  // spill over. Address 0x10E, for example, covers 0x10E..0x111. The main sums are then recomputed
  // since the image changed.
  const std::uint32_t row = settings_.SerialAddress & ~std::uint32_t{15};
  workspace_.UpdateMainViewRows(row, row + 16);
  workspace_.ShowMainChecksums(chip_.MainFlashStart, chip_.MainFlashEnd);
}

}  // namespace tamselgp::app
