/*
 * Shows the binary load offset reset to the main flash start as "0x" plus 8 hex digits, and on OK
 * stores the parsed edit text or shows an invalid-number error.
 */
#include "app/bin_offset_dialog.h"

#include "platform/hex_text.h"
#include "platform/number_text.h"

namespace tamselgp::app {

void BinOffsetDialog::FormShow() {
  descriptor_.BinLoadOffset = descriptor_.MainFlashStart;
  EditOfsAddr = "0x" + platform::HexText(descriptor_.BinLoadOffset, 8);
}

void BinOffsetDialog::BitBtn1Click() {
  const std::optional<std::uint32_t> offset = platform::ParseNumberText(EditOfsAddr);
  if (!offset) {
    prompter_.ShowMessage(platform::InvalidIntegerText(EditOfsAddr), platform::MessageKind::Error);
    return;
  }
  descriptor_.BinLoadOffset = *offset;
}

}  // namespace tamselgp::app
