/*
 * Tests the chip configuration dialog, which works on the fixture's own block, descriptor and
 * settings, so changes made by the test are seen by the next FormShow. FormShow fills the edits
 * and boxes from the ID code bytes (128–143), the authentication bytes (256–271), the four-byte
 * option words starting at 32, and bits of ProtectionByte, InterfaceFlags, AreaFlags and
 * AreaSummary. BitBtn1Click writes these back in steps and stops at an invalid option text after
 * the earlier steps have taken effect. ClearChipConfig, RecomputeConfigSums and the option text
 * parser are also tested on their own.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "chip/chip_apply.h"
#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "image/image_file_service.h"
#include "model/program_settings.h"
#include "support/fake_platform.h"
#include "window/dialogs/chip_config_dialog.h"

namespace tamselgp::chip {
namespace {

using window::ChipConfigDialog;

// An RH850 chip just chosen: apply step done, configuration block blank.
class ChipConfigDialogTest : public ::testing::Test {
 protected:
  // All members, the dialog included, exist before this body runs, so the apply and clear steps
  // change the objects the dialog was already given.
  ChipConfigDialogTest() {
    descriptor.SeriesCode = 0x02;
    descriptor.MainFlashKB = 768;
    ApplyRH850Chip(descriptor, settings);
    ClearChipConfig(block);
  }

  // Uses at(), so an offset past 1023 throws std::out_of_range instead of reading outside the
  // array.
  std::uint8_t At(std::size_t offset) const { return block.Bytes.at(offset); }

  ChipConfigBlock block;
  ChipDescriptor descriptor;
  model::ProgramSettings settings;
  testing::FakePrompter prompter;
  ChipConfigDialog dialog{block, descriptor, settings, prompter};
};

// The bytes are first filled with i * 7 and the sums are given non-blank values, so every field
// that ClearChipConfig resets is seen to change. The sums cover offsets 0 to 1023, and the binary
// sum is compared after truncation to 16 bits.
TEST(ChipConfigBlock, ClearGivesTheBlankBlockAndItsChecksums) {
  ChipConfigBlock block;
  for (std::size_t i = 0; i < block.Bytes.size(); ++i) {
    block.Bytes[i] = static_cast<std::uint8_t>(i * 7);
  }
  block.ConfigMakerSum = 0x1234;
  block.ConfigBinarySum = 0x5678;
  block.ConfigChanged = 1;
  ClearChipConfig(block);

  std::array<std::uint8_t, 1024> blank{};
  blank.fill(0xFF);
  EXPECT_EQ(block.Bytes, blank);
  EXPECT_EQ(block.ConfigMakerSum, image::GetQuorixCheckSumRT(blank, 0, 1023));
  EXPECT_EQ(block.ConfigBinarySum, static_cast<std::uint16_t>(image::GetBinaryCheckSumRT(blank, 0, 1023)));
  EXPECT_EQ(block.ConfigChanged, 1);  // only the dialog sets it, nothing clears it

  // Changing byte 300 checks that RecomputeConfigSums really recomputes both sums over the whole
  // block.
  block.Bytes[300] = 0x00;
  RecomputeConfigSums(block);
  blank[300] = 0x00;
  EXPECT_EQ(block.ConfigMakerSum, image::GetQuorixCheckSumRT(blank, 0, 1023));
  EXPECT_EQ(block.ConfigBinarySum, static_cast<std::uint16_t>(image::GetBinaryCheckSumRT(blank, 0, 1023)));
}

TEST_F(ChipConfigDialogTest, FormShowOfABlankBlock) {
  dialog.FormShow();
  // Sixteen two-digit tokens with fifteen blanks make 47 characters, which is the edits' maximum
  // length.
  const std::string sixteenFF = "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
  EXPECT_EQ(dialog.EditIDC(), sixteenFF);
  EXPECT_EQ(dialog.EditIDCMaxLength(), 47U);
  EXPECT_EQ(dialog.EditAuthIDC(), sixteenFF);
  EXPECT_EQ(dialog.EditAuthIDCMaxLength(), 47U);
  EXPECT_EQ(dialog.ComBoxOptBItems(), (std::vector<std::string>{"Option 0", "Option 1", "Option 2", "Option 3",
                                                                "Option 4", "Option 5", "Option 6", "Option 7"}));
  EXPECT_EQ(dialog.ComBoxOptBIndex(), 0);
  EXPECT_EQ(dialog.EditOption(), "FFFFFFFF");
  EXPECT_EQ(dialog.RadioGrpSECU(), 1);  // "Use Command Protection Mode": InterfaceFlags bit 5 clear
  // The boxes show the bits the apply step left (AreaFlags 0x80, AreaSummary 3, ProtectionByte 0xFF),
  // although filling the ID edit ran its change handler.
  EXPECT_TRUE(dialog.ChkBoxWtSecEN());
  EXPECT_FALSE(dialog.ChkBoxEnIDPRG());
  EXPECT_FALSE(dialog.ChkBoxDnERS());
  EXPECT_FALSE(dialog.ChkBoxDnPRG());
  EXPECT_FALSE(dialog.ChkBoxDnRD());
  EXPECT_FALSE(dialog.ChkBoxClrcfg());
  EXPECT_FALSE(dialog.ChkBoxStOpB());
  EXPECT_FALSE(dialog.ChkBoxExtOpB());
  EXPECT_FALSE(dialog.ChkBoxExtOpBEnabled());
}

// The OK results in later tests tie each box to one bit: WtSecEN to AreaFlags bit 7, EnIDPRG to
// AreaFlags bit 5, and Clrcfg, StOpB and ExtOpB to AreaSummary bits 2, 3 and 4. So AreaSummary
// 0x1C ticks all three.
TEST_F(ChipConfigDialogTest, FormShowShowsStoredBytesAndBits) {
  const std::array<std::uint8_t, 16> id{0x00, 0x01, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22,
                                        0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
  for (std::size_t i = 0; i < id.size(); ++i) {
    block.Bytes[128 + i] = id[i];
    block.Bytes[256 + i] = static_cast<std::uint8_t>(0xA0 + i);
  }
  block.Bytes[32] = 0x78;  // option word 0 = 0x12345678, little-endian
  block.Bytes[33] = 0x56;
  block.Bytes[34] = 0x34;
  block.Bytes[35] = 0x12;
  descriptor.ProtectionByte = 0x5F;  // bits 5 and 7 clear: erase and read disabled
  settings.InterfaceFlags = 0x20;
  settings.AreaFlags = 0x20;
  settings.AreaSummary = 0x1C;

  dialog.FormShow();
  EXPECT_EQ(dialog.EditIDC(), "00 01 9A BC DE F0 11 22 33 44 55 66 77 88 99 AA");
  EXPECT_EQ(dialog.EditAuthIDC(), "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF");
  EXPECT_EQ(dialog.EditOption(), "12345678");
  EXPECT_EQ(dialog.RadioGrpSECU(), 0);
  EXPECT_FALSE(dialog.ChkBoxWtSecEN());
  EXPECT_TRUE(dialog.ChkBoxEnIDPRG());
  EXPECT_TRUE(dialog.ChkBoxDnERS());
  EXPECT_FALSE(dialog.ChkBoxDnPRG());
  EXPECT_TRUE(dialog.ChkBoxDnRD());
  EXPECT_TRUE(dialog.ChkBoxClrcfg());
  EXPECT_TRUE(dialog.ChkBoxStOpB());
  EXPECT_TRUE(dialog.ChkBoxExtOpB());

  // Refilling changed edits runs their change handlers, but the boxes still show the stored bits.
  block.Bytes[128] = 0x42;
  // Byte 32 is the low byte of option word 0, so 0x12345678 now reads 0x12345600.
  block.Bytes[32] = 0x00;
  settings.AreaFlags = 0x00;
  settings.AreaSummary = 0x00;
  dialog.FormShow();
  EXPECT_EQ(dialog.EditIDC().substr(0, 2), "42");
  EXPECT_EQ(dialog.EditOption(), "12345600");
  EXPECT_FALSE(dialog.ChkBoxEnIDPRG());
  EXPECT_FALSE(dialog.ChkBoxStOpB());
  EXPECT_FALSE(dialog.ChkBoxClrcfg());
  EXPECT_FALSE(dialog.ChkBoxExtOpB());
}

// OK clears ProtectionByte bit 7 for Disable Read, bit 6 for Disable Program and bit 5 for Disable
// Block Erase, and copies the result to block byte 0. With all three ticked, 0xFF minus 0x80, 0x40
// and 0x20 gives 0x1F. Each case starts from the previous case's byte, so the byte is rebuilt from
// the boxes alone. The after-program box is then forced to be ticked whenever any bit was cleared
// and unticked otherwise.
TEST_F(ChipConfigDialogTest, DisableBoxesDriveProtectionByteAndProtectionAfterProgram) {
  struct Case {
    const char* name;
    bool erase;
    bool program;
    bool read;
    bool protectAfterProgram;  // as the operator left it
    std::uint8_t protection;
    std::uint8_t areaFlags;
  };
  const Case cases[] = {
      {"only Disable Read", false, false, true, false, 0x7F, 0x80},
      {"only Disable Block Erase", true, false, false, false, 0xDF, 0x80},
      {"only Disable Program", false, true, false, false, 0xBF, 0x80},
      {"all three", true, true, true, false, 0x1F, 0x80},
      {"none, although the operator ticked it", false, false, false, true, 0xFF, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.AreaFlags = 0x8F;  // bits 0-3 belong to the window and are rewritten before every command
    dialog.FormShow();
    dialog.SetChkBoxDnERS(c.erase);
    dialog.SetChkBoxDnPRG(c.program);
    dialog.SetChkBoxDnRD(c.read);
    dialog.SetChkBoxWtSecEN(c.protectAfterProgram);
    dialog.BitBtn1Click();
    EXPECT_EQ(descriptor.ProtectionByte, c.protection);
    EXPECT_EQ(At(0), c.protection);
    EXPECT_EQ(dialog.ChkBoxWtSecEN(), c.protection != 0xFF);
    // 0x8F goes in and 0x80 or 0x00 comes out: bits 0–3 are cleared and bit 7 follows the forced
    // after-program box.
    EXPECT_EQ(settings.AreaFlags, c.areaFlags);
  }
}

// Trace: InterfaceFlags 0x13 with the first radio button gains bit 5, giving 0x33, and the second
// button clears it again. AreaSummary 0x13 gains bit 2 for Clrcfg, giving 0x17; then Clrcfg off
// and StOpB on give 0x17 − 0x04 + 0x08 = 0x1B. AreaFlags becomes 0x20: bit 5 comes from EnIDPRG,
// and bit 7 stays clear because no disable box is ticked.
TEST_F(ChipConfigDialogTest, SecurityModeAndAfterProgramBits) {
  settings.InterfaceFlags = 0x13;
  settings.AreaSummary = 0x13;  // bit 4 (extended option bytes) shows in the disabled box and stays
  dialog.FormShow();
  dialog.SetRadioGrpSECU(0);
  dialog.SetChkBoxEnIDPRG(true);
  dialog.SetChkBoxClrcfg(true);
  dialog.SetChkBoxStOpB(false);
  dialog.BitBtn1Click();
  EXPECT_EQ(settings.InterfaceFlags, 0x33);
  EXPECT_EQ(settings.AreaFlags, 0x20);
  EXPECT_EQ(settings.AreaSummary, 0x17);

  dialog.FormShow();
  EXPECT_EQ(dialog.RadioGrpSECU(), 0);
  dialog.SetRadioGrpSECU(1);
  dialog.SetChkBoxClrcfg(false);
  dialog.SetChkBoxStOpB(true);
  dialog.BitBtn1Click();
  EXPECT_EQ(settings.InterfaceFlags, 0x13);
  EXPECT_EQ(settings.AreaSummary, 0x1B);
}

// ID text is split at blanks and commas, and each token gives one byte from at most its first two
// characters. Only digits and upper-case A–F count; any other character counts as 0. Bytes past
// the last token keep the values the loop seeds, 0xC0 + i and 0xD0 + i. Both edits are parsed the
// same way into their own fields.
TEST_F(ChipConfigDialogTest, IdTextsStoreOneBytePerToken) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::uint8_t> stored;
  };
  const Case cases[] = {
      {"tokens", "12 34,56", {0x12, 0x34, 0x56}},
      {"lower case counts as 0", "ff", {0x00}},
      {"single digit", "F", {0x0F}},
      {"non-hex first character", "G1", {0x01}},
      {"third character ignored", "123", {0x12}},
      {"two trailing separators add a 0", "AB  ", {0xAB, 0x00}},
      {"empty text stores nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < 16; ++i) {  // earlier values, to see what is left alone
      block.Bytes[128 + i] = static_cast<std::uint8_t>(0xC0 + i);
      block.Bytes[256 + i] = static_cast<std::uint8_t>(0xD0 + i);
    }
    dialog.FormShow();
    dialog.SetEditIDC(c.text);
    dialog.SetEditAuthIDC(c.text);
    dialog.BitBtn1Click();
    for (std::size_t i = 0; i < 16; ++i) {
      const bool written = i < c.stored.size();
      EXPECT_EQ(At(128 + i), written ? c.stored[i] : 0xC0 + i) << "ID code byte " << i;
      EXPECT_EQ(At(256 + i), written ? c.stored[i] : 0xD0 + i) << "authentication byte " << i;
    }
  }
}

TEST_F(ChipConfigDialogTest, LongIdTextsStopAtTheIdCodeLength) {
  // 24 one-digit tokens fit in the 47 characters of the edit; only 16 belong to each field.
  const std::string text = "1 2 3 4 5 6 7 8 9 A B C D E F 1 2 3 4 5 6 7 8 9";
  dialog.FormShow();
  dialog.SetEditIDC(text);
  dialog.SetEditAuthIDC(text);
  ASSERT_EQ(dialog.EditIDC(), text);
  dialog.BitBtn1Click();
  const std::array<std::uint8_t, 16> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF, 1};
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(At(128 + i), expected[i]);
    EXPECT_EQ(At(256 + i), expected[i]);
  }
  // Nothing is written between the two fields or after the second one, so tokens 17 to 24 go
  // nowhere.
  for (std::size_t offset = 144; offset < 256; ++offset) {
    EXPECT_EQ(At(offset), 0xFF) << offset;
  }
  for (std::size_t offset = 272; offset < 1024; ++offset) {
    EXPECT_EQ(At(offset), 0xFF) << offset;
  }
}

// Option n lives at 32 + 4 * n, so option 3 is bytes 44 to 47, lowest byte first; the other option
// bytes stay at the blank 0xFF.
TEST_F(ChipConfigDialogTest, OkAndCancelStoreTheOptionWordLittleEndianAndMarkTheBlockChanged) {
  dialog.FormShow();
  dialog.SelectOption(3);
  dialog.SetEditOption("12345678");
  dialog.BitBtn1Click();  // the handler of both buttons
  EXPECT_EQ(At(44), 0x78);
  EXPECT_EQ(At(45), 0x56);
  EXPECT_EQ(At(46), 0x34);
  EXPECT_EQ(At(47), 0x12);
  for (std::size_t offset = 32; offset < 128; ++offset) {
    if (offset < 44 || offset > 47) {
      EXPECT_EQ(At(offset), 0xFF) << offset;
    }
  }
  EXPECT_EQ(block.ConfigChanged, 1);
  EXPECT_TRUE(prompter.messages.empty());
}

// Unlike ID tokens, option text accepts lower-case hex. It is shown back in upper case and padded
// to eight digits, so "1" reads 00000001. Option 1 is bytes 36–39 and option 7 is bytes 60–63.
TEST_F(ChipConfigDialogTest, OptionEditStoresOnExitAndShowsPerEntry) {
  dialog.FormShow();
  dialog.SelectOption(1);
  dialog.SetEditOption("a1b2c3d4");
  dialog.EditOptionExit();
  EXPECT_EQ(At(36), 0xD4);
  EXPECT_EQ(At(39), 0xA1);
  dialog.SelectOption(7);
  dialog.SetEditOption("1");
  dialog.EditOptionExit();
  EXPECT_EQ(At(60), 0x01);
  EXPECT_EQ(At(63), 0x00);
  EXPECT_EQ(block.ConfigChanged, 0);  // only closing the dialog marks the block

  dialog.SelectOption(0);
  EXPECT_EQ(dialog.EditOption(), "FFFFFFFF");
  dialog.SelectOption(1);
  EXPECT_EQ(dialog.EditOption(), "A1B2C3D4");
  dialog.SelectOption(7);
  EXPECT_EQ(dialog.EditOption(), "00000001");
}

// Each text fails ParseOptionText, and the message quotes it with a 0x prefix. The block is
// cleared each round, so bytes 0 and 128 show only what this round's OK wrote: Disable Read gives
// 0x7F, and "5A" sets the first ID byte.
TEST_F(ChipConfigDialogTest, InvalidOptionTextShowsTheBoxAndStopsBeforeTheOptionWord) {
  const std::string_view texts[] = {"", "12G4", "-1", "+1", "0x12", " 1"};
  for (const std::string_view text : texts) {
    SCOPED_TRACE(std::string(text));
    ClearChipConfig(block);
    prompter.messages.clear();
    dialog.FormShow();
    dialog.SelectOption(2);
    dialog.SetEditOption(text);
    dialog.SetChkBoxDnRD(true);
    dialog.SetEditIDC("5A");
    dialog.BitBtn1Click();
    ASSERT_EQ(prompter.messages.size(), 1U);
    EXPECT_EQ(prompter.messages[0].text, "'0x" + std::string(text) + "' is not a valid integer value");
    EXPECT_EQ(prompter.messages[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(block.ConfigChanged, 0);
    for (std::size_t offset = 40; offset < 44; ++offset) {
      EXPECT_EQ(At(offset), 0xFF);
    }
    // Steps before the option word took effect.
    EXPECT_EQ(At(0), 0x7F);
    EXPECT_EQ(At(128), 0x5A);

    // Leaving the edit with the same bad text shows the box again and still writes nothing to
    // option 2, bytes 40 to 43.
    dialog.EditOptionExit();
    EXPECT_EQ(prompter.messages.size(), 2U);
    EXPECT_EQ(At(40), 0xFF);
  }
}

// Accepts one to eight hex digits in either case, with leading zeros allowed. Anything else gives
// no value: an empty string, a sign, a 0x prefix, a blank or a ninth digit.
TEST(ChipConfigOptionText, HexNumbersOfAtMostThirtyTwoBits) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> value;
  };
  const Case cases[] = {
      {"12345678", 0x12345678},
      {"FFFFFFFF", 0xFFFFFFFF},
      {"ffffffff", 0xFFFFFFFF},
      {"0", 0},
      {"00A", 0xA},
      {"", std::nullopt},
      {"123456789", std::nullopt},
      {"G", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ChipConfigDialog::ParseOptionText(c.text), c.value);
  }
}

// Setting an edit to the text it already shows is no change and ticks nothing. A different ID text
// ticks EnIDPRG and a different option text ticks StOpB, each ticking only its own box.
TEST_F(ChipConfigDialogTest, EditingTicksTheAfterProgramBoxes) {
  dialog.FormShow();
  ASSERT_FALSE(dialog.ChkBoxEnIDPRG());
  ASSERT_FALSE(dialog.ChkBoxStOpB());
  dialog.SetEditIDC(dialog.EditIDC());  // the same text is no change
  dialog.SetEditOption(dialog.EditOption());
  EXPECT_FALSE(dialog.ChkBoxEnIDPRG());
  EXPECT_FALSE(dialog.ChkBoxStOpB());
  dialog.SetEditIDC("01 02");
  EXPECT_TRUE(dialog.ChkBoxEnIDPRG());
  EXPECT_FALSE(dialog.ChkBoxStOpB());
  dialog.SetEditOption("1234");
  EXPECT_TRUE(dialog.ChkBoxStOpB());
}

// The option edit holds 8 characters and the ID edits hold 47; longer text is cut at the limit.
TEST_F(ChipConfigDialogTest, EditsKeepTheirMaximumLength) {
  dialog.FormShow();
  dialog.SetEditOption("123456789A");
  EXPECT_EQ(dialog.EditOption(), "12345678");
  dialog.SetEditIDC(std::string(60, '1'));
  EXPECT_EQ(dialog.EditIDC().size(), 47U);
  // The limits count characters: a character at the cut is kept whole or left out whole.
  dialog.SetEditOption("1234567中9");
  EXPECT_EQ(dialog.EditOption(), "1234567中");
  dialog.SetEditAuthIDC(std::string(45, '1') + "éüx");
  EXPECT_EQ(dialog.EditAuthIDC(), std::string(45, '1') + "éü");
}

}  // namespace
}  // namespace tamselgp::chip
