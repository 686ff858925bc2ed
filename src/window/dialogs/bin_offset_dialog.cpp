/*
 * Runs the BIN offset dialog against the chip descriptor. Showing the dialog resets BinLoadOffset
 * to the main flash start and writes that value into the edit, and OK parses the edit back into
 * the descriptor.
 */
#include "window/dialogs/bin_offset_dialog.h"

#include "text/hex_text.h"
#include "text/number_text.h"

namespace tamselgp::window {

void BinOffsetDialog::FormShow() {
  descriptor_.BinLoadOffset = descriptor_.MainFlashStart;
  // Eight hex digits after "0x", so a start of 0x8000 shows as "0x00008000".
  EditOfsAddr = "0x" + text::HexText(descriptor_.BinLoadOffset, 8);
}

void BinOffsetDialog::BitBtn1Click() {
  const std::optional<std::uint32_t> offset = text::ParseNumberText(EditOfsAddr);
  if (!offset) {
    prompter_.ShowMessage(text::InvalidIntegerText(EditOfsAddr), platform::MessageKind::Error);
    return;
  }
  descriptor_.BinLoadOffset = *offset;
}

}  // namespace tamselgp::window
