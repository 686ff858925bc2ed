/*
 * Implements the chip configuration dialog's model over a shared configuration block, chip
 * descriptor and program settings. FormShow reads the ID codes, option words and flag bits into
 * the controls. The setters apply the operator's input and run the change handlers, which tick the
 * matching after-program boxes. BitBtn1Click writes everything back and sets ConfigChanged only
 * when the option text parses. Option words are stored little-endian, and the ID and option
 * lengths are capped to the block's room.
 */
#include "window/dialogs/chip_config_dialog.h"

#include <algorithm>

#include "chip/config_tokens.h"
#include "link/protocol.h"
#include "text/hex_text.h"
#include "text/number_text.h"
#include "text/utf8_text.h"

namespace tamselgp::window {

namespace {

constexpr std::uint8_t kBit5 = 0x20;
constexpr std::uint8_t kBit6 = 0x40;
constexpr std::uint8_t kBit7 = 0x80;

// ProtectionByte: a cleared bit disables the operation.
constexpr std::uint8_t kEraseEnabledBit = kBit5;
constexpr std::uint8_t kProgramEnabledBit = kBit6;
constexpr std::uint8_t kReadEnabledBit = kBit7;
// Starting value of the protection byte in BitBtn1Click; only bits 5-7 are changed from it, so
// bits 0-4 are always written as 1, whatever the descriptor held before.
constexpr std::uint8_t kNothingDisabled = 0xFF;
// InterfaceFlags.
constexpr std::uint8_t kIdAuthenticationBit = model::kInterfaceIdAuthentication;
// AreaFlags.
constexpr std::uint8_t kSetProtectionAfterProgramBit = model::kAreaSetProtectionAfterProgram;
constexpr std::uint8_t kSetIdCodeAfterProgramBit = model::kAreaSetIdCodeAfterProgram;
// AreaSummary.
constexpr std::uint8_t kClearConfigAfterEraseBit = link::kSummaryClearConfigAfterErase;
constexpr std::uint8_t kSetOptionBytesAfterProgramBit = link::kSummarySetOptionBytesAfterProgram;
constexpr std::uint8_t kExtendedOptionBytesBit = model::kSummaryExtendedOptionBytes;

// Item indexes of the security radio group; the member starts at the command item (1).
constexpr int kSecurityIdAuthItem = 0;
constexpr int kSecurityCommandItem = 1;

// The ID code and the authentication ID each have the room between their offset and the next area.
constexpr std::size_t kIdAreaSize = chip::kAuthIdOffset - chip::kIdCodeOffset;
// Ensures that the authentication ID, capped to kIdAreaSize bytes, ends inside the block.
static_assert(chip::kAuthIdOffset + kIdAreaSize <= chip::kConfigBlockSize);

bool HasBit(std::uint8_t value, std::uint8_t bit) {
  return (value & bit) != 0;
}

void PutBit(std::uint8_t& value, std::uint8_t bit, bool set) {
  // The cast is needed because ~bit and the bitwise operators promote to int.
  value = static_cast<std::uint8_t>(set ? (value | bit) : (value & ~bit));
}

// An edit's maximum length in characters; 0 means no limit.
std::string_view Limited(std::string_view text, std::size_t maxLength) {
  return maxLength == 0 ? text : text::Utf8Prefix(text, maxLength);
}

// Sets an edit's text; true when it changed (the edit's change handler runs then).
bool ChangeText(std::string& edit, std::string_view text) {
  // Comparing first makes setting the same text a no-op, so an unchanged value never runs a change
  // handler or ticks a box.
  if (edit == text) {
    return false;
  }
  edit.assign(text);
  return true;
}

}  // namespace

ChipConfigDialog::ChipConfigDialog(chip::ChipConfigBlock& block, chip::ChipDescriptor& descriptor,
                                   model::ProgramSettings& settings, platform::Prompter& prompter)
    : block_(block), descriptor_(descriptor), settings_(settings), prompter_(prompter) {}

// Example: "1a2B" builds 0x1, 0x1A, 0x1A2 and then 0x1A2B. An empty text or one with more than
// eight characters is rejected before any digit is read, so the 32-bit value cannot overflow.
std::optional<std::uint32_t> ChipConfigDialog::ParseOptionText(std::string_view text) {
  constexpr std::size_t kMaxDigits = 8;
  if (text.empty() || text.size() > kMaxDigits) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (const char c : text) {
    const std::optional<std::uint8_t> digit = text::HexDigitValue(c);
    if (!digit) {
      return std::nullopt;
    }
    value = (value << 4) | *digit;
  }
  return value;
}

std::size_t ChipConfigDialog::IdCodeLength() const {
  // A descriptor length larger than the gap between the two ID offsets is cut to that gap, so
  // reads and writes stay inside each field.
  return std::min<std::size_t>(descriptor_.IdCodeLength, kIdAreaSize);
}

std::size_t ChipConfigDialog::OptionWordCount() const {
  return std::min<std::size_t>(descriptor_.OptionWordCount, chip::kMaxOptionWords);
}

// Example: bytes 0x12, 0x34 and 0x56 give "12 34 56", two digits per byte with single spaces
// between them.
std::string ChipConfigDialog::IdCodeText(std::size_t offset) const {
  std::string text;
  for (std::size_t i = 0; i < IdCodeLength(); ++i) {
    if (i != 0) {
      text.push_back(' ');
    }
    text += text::HexText(block_.Bytes.at(offset + i), 2);
  }
  return text;
}

void ChipConfigDialog::FormShow() {
  const std::size_t idLength = IdCodeLength();
  // Two digits per byte plus a space between bytes: 16 bytes give 16*3-1 = 47 characters, and a
  // length of 0 means no limit.
  const std::size_t maxLength = idLength == 0 ? 0 : idLength * 3 - 1;
  // 1-2. ID code and authentication ID texts.
  editIDCMaxLength_ = maxLength;
  // A differing ID text runs EditIDCChange, which ticks enIDPRG_; step 5 then restores the stored
  // bit.
  if (ChangeText(editIDC_, IdCodeText(chip::kIdCodeOffset))) {
    EditIDCChange();
  }
  editAuthIDCMaxLength_ = maxLength;
  // The authentication edit has no change handler.
  ChangeText(editAuthIDC_, IdCodeText(chip::kAuthIdOffset));
  // 3. Option selector, entry 0 shown.
  comBoxOptBItems_.clear();
  for (std::size_t k = 0; k < OptionWordCount(); ++k) {
    comBoxOptBItems_.push_back("Option " + std::to_string(k));
  }
  // -1 marks that there is no option word; ComBoxOptBChange then returns early, and editOption_
  // keeps its previous text, initially "FFFFFFFF".
  comBoxOptBIndex_ = comBoxOptBItems_.empty() ? -1 : 0;
  // This may tick stOpB_ through EditOptionChange, which is why the boxes are set afterwards.
  ComBoxOptBChange();
  // 4. Security mode.
  radioGrpSECU_ = HasBit(settings_.InterfaceFlags, kIdAuthenticationBit) ? kSecurityIdAuthItem : kSecurityCommandItem;
  // 5. Check boxes last, so they show the stored bits whatever the change handlers ticked.
  wtSecEN_ = HasBit(settings_.AreaFlags, kSetProtectionAfterProgramBit);
  enIDPRG_ = HasBit(settings_.AreaFlags, kSetIdCodeAfterProgramBit);
  // The disable boxes show the inverse of the enable bits, so a cleared bit 5 shows Disable Block
  // Erase ticked.
  dnERS_ = !HasBit(descriptor_.ProtectionByte, kEraseEnabledBit);
  dnPRG_ = !HasBit(descriptor_.ProtectionByte, kProgramEnabledBit);
  dnRD_ = !HasBit(descriptor_.ProtectionByte, kReadEnabledBit);
  clrcfg_ = HasBit(settings_.AreaSummary, kClearConfigAfterEraseBit);
  stOpB_ = HasBit(settings_.AreaSummary, kSetOptionBytesAfterProgramBit);
  extOpB_ = HasBit(settings_.AreaSummary, kExtendedOptionBytesBit);
}

std::optional<std::size_t> ChipConfigDialog::SelectedOptionOffset() const {
  if (comBoxOptBIndex_ < 0 || static_cast<std::size_t>(comBoxOptBIndex_) >= OptionWordCount()) {
    return std::nullopt;
  }
  // Example: index 2 gives kOptionWordsOffset + 2 * kOptionWordSize.
  return chip::kOptionWordsOffset + static_cast<std::size_t>(comBoxOptBIndex_) * chip::kOptionWordSize;
}

void ChipConfigDialog::ComBoxOptBChange() {
  const std::optional<std::size_t> offset = SelectedOptionOffset();
  if (!offset) {
    return;
  }
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < chip::kOptionWordSize; ++i) {
    // For a four-byte word, bytes 0x78, 0x56, 0x34, 0x12 read from the offset give 0x12345678.
    word |= static_cast<std::uint32_t>(block_.Bytes.at(*offset + i)) << (8 * i);  // little-endian
  }
  if (ChangeText(editOption_, text::HexText(word, 8))) {
    EditOptionChange();
  }
}

bool ChipConfigDialog::StoreOptionWord() {
  // Parsing comes before the offset check, so an invalid text shows the error even when no option
  // word is selected.
  const std::optional<std::uint32_t> word = ParseOptionText(editOption_);
  if (!word) {
    // The message quotes the text with "0x" in front, since the text is read as hex.
    prompter_.ShowMessage(text::InvalidIntegerText("0x" + editOption_), platform::MessageKind::Error);
    return false;
  }
  const std::optional<std::size_t> offset = SelectedOptionOffset();
  if (!offset) {
    return true;  // no option word selected: nothing to store
  }
  for (std::size_t i = 0; i < chip::kOptionWordSize; ++i) {
    block_.Bytes.at(*offset + i) = static_cast<std::uint8_t>(*word >> (8 * i));  // little-endian
  }
  return true;
}

void ChipConfigDialog::EditOptionExit() {
  StoreOptionWord();
}

void ChipConfigDialog::EditOptionChange() {
  // Any change to the option text ticks this box, including the one made by ComBoxOptBChange when
  // it shows another word.
  stOpB_ = true;
}

void ChipConfigDialog::EditIDCChange() {
  enIDPRG_ = true;
}

void ChipConfigDialog::StoreIdText(std::string_view text, std::size_t offset) {
  // At most IdCodeLength bytes: the bytes after the field are not the dialog's to touch.
  const std::size_t limit = IdCodeLength();
  // Stores at most limit bytes. The loop stops once position passes the end of the text, so an
  // empty text stores nothing and the rest of the field stays as it was.
  std::size_t position = 1;
  for (std::size_t stored = 0; stored < limit && position <= text.size(); ++stored) {
    block_.Bytes.at(offset + stored) = chip::HexTokenToByte(chip::NextToken(text, position));
  }
}

void ChipConfigDialog::BitBtn1Click() {
  // 1. Protection byte from the three disable boxes, copied to block byte 0.
  std::uint8_t protection = kNothingDisabled;
  // Example: with only Disable Read ticked, bit 7 is cleared, 0xFF & ~0x80 = 0x7F.
  PutBit(protection, kEraseEnabledBit, !dnERS_);
  PutBit(protection, kProgramEnabledBit, !dnPRG_);
  PutBit(protection, kReadEnabledBit, !dnRD_);
  descriptor_.ProtectionByte = protection;
  // The same byte goes into the descriptor and into the block at kProtectionOffset.
  block_.Bytes.at(chip::kProtectionOffset) = protection;
  // 2. The protection-after-program box follows the disable boxes.
  wtSecEN_ = protection != kNothingDisabled;
  // 3. Security mode.
  PutBit(settings_.InterfaceFlags, kIdAuthenticationBit, radioGrpSECU_ == kSecurityIdAuthItem);
  // 4. After-program actions.
  settings_.AreaFlags = wtSecEN_ ? kSetProtectionAfterProgramBit : 0;
  PutBit(settings_.AreaFlags, kSetIdCodeAfterProgramBit, enIDPRG_);
  // 5. Configuration bits of the area summary.
  PutBit(settings_.AreaSummary, kClearConfigAfterEraseBit, clrcfg_);
  PutBit(settings_.AreaSummary, kSetOptionBytesAfterProgramBit, stOpB_);
  PutBit(settings_.AreaSummary, kExtendedOptionBytesBit, extOpB_);
  // 6-7. ID code and authentication ID.
  StoreIdText(editIDC_, chip::kIdCodeOffset);
  StoreIdText(editAuthIDC_, chip::kAuthIdOffset);
  // 8. Option word; an invalid text ends the storing here.
  if (!StoreOptionWord()) {
    // An invalid option word leaves ConfigChanged as it was, although the steps above have already
    // stored their values.
    return;
  }
  // 9.
  block_.ConfigChanged = 1;
}

void ChipConfigDialog::SetRadioGrpSECU(int itemIndex) {
  // Any other index is ignored, so the current mode stays.
  if (itemIndex == kSecurityIdAuthItem || itemIndex == kSecurityCommandItem) {
    radioGrpSECU_ = itemIndex;
  }
}

void ChipConfigDialog::SetEditIDC(std::string_view text) {
  if (ChangeText(editIDC_, Limited(text, editIDCMaxLength_))) {
    EditIDCChange();
  }
}

void ChipConfigDialog::SetEditAuthIDC(std::string_view text) {
  ChangeText(editAuthIDC_, Limited(text, editAuthIDCMaxLength_));
}

void ChipConfigDialog::SetEditOption(std::string_view text) {
  if (ChangeText(editOption_, Limited(text, kEditOptionMaxLength))) {
    EditOptionChange();
  }
}

void ChipConfigDialog::SelectOption(int index) {
  // An index outside the item list is ignored, so with no option words every index is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= comBoxOptBItems_.size()) {
    return;
  }
  comBoxOptBIndex_ = index;
  ComBoxOptBChange();
}

}  // namespace tamselgp::window
