#pragma once

#include <string>
#include <string_view>

#include "chip/chip_descriptor.h"
#include "platform/prompter.h"

namespace tamselgp::window {

/// Model of the offset dialog (TFormOfsAddr) shown before a raw binary main file is read: it sets
/// where in the main image the file lands.
class BinOffsetDialog {
 public:
  static constexpr std::string_view kCaption = "设置BIN文件偏移地址";
  static constexpr std::string_view kLabel = "设置BIN文件偏移地址：         ";

  BinOffsetDialog(chip::ChipDescriptor& descriptor, platform::Prompter& prompter)
      : descriptor_(descriptor), prompter_(prompter) {}

  /// BinLoadOffset starts at the main area's first address, shown as "0x%0.8X".
  void FormShow();
  /// OK: BinLoadOffset := the number in the edit (decimal, or hex after "0x" or "$"). A text that is
  /// not a number shows the integer-conversion message and keeps the value set on show.
  void BitBtn1Click();

  std::string EditOfsAddr{"0x00000000"};

 private:
  chip::ChipDescriptor& descriptor_;
  platform::Prompter& prompter_;
};

}  // namespace tamselgp::window
