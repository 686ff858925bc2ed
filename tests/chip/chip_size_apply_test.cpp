/*
 * Checks the two-step chip setup. SizeRH850Chip or SizeRAChip, chosen by IsRAChip on the series
 * code, reads the part number text and sets the flash sizes, the data and extended flash windows,
 * Fixed3V and GroupCode. ApplyRH850Chip or ApplyRAChip then writes fixed defaults, the main flash
 * window and the size parameters, and rewrites the program settings it is given. The apply tests
 * prepare the descriptor with SetChipStartValues and size it first, so their expectations follow
 * from the size step's results. The last two tests pin the start values, the RH850/RA split of
 * series codes and the two info texts built from the sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "model/program_settings.h"
#include "chip/chip_apply.h"
#include "chip/chip_descriptor.h"
#include "chip/chip_size_rules.h"

namespace tamselgp::chip {
namespace {

// Values a descriptor holds before the size step, so that fields a rule leaves alone are visible.
constexpr std::uint16_t kOldMain = 999;
constexpr std::uint16_t kOldData = 111;
constexpr std::uint32_t kOldAddress = 0x12345678;
constexpr std::uint16_t kOldExtUnits = 77;
constexpr std::uint8_t kOldGroup = 7;

// Fills every size field with a kOld value and sets Fixed3V to 1. A case that expects a kOld value
// therefore shows the rule left that field alone, and an expected Fixed3V of 0 shows the step
// cleared it.
ChipDescriptor OldDescriptor(std::uint8_t seriesCode) {
  ChipDescriptor d;
  d.SeriesCode = seriesCode;
  d.MainFlashKB = kOldMain;
  d.DataFlashKB = kOldData;
  d.DataFlashStart = d.DataFlashEnd = kOldAddress;
  d.ExtFlashStart = d.ExtFlashEnd = kOldAddress;
  d.ExtFlashUnits = kOldExtUnits;
  d.GroupCode = kOldGroup;
  d.Fixed3V = 1;
  return d;
}

// One size-step case: the series code and part text fed in, then the expected descriptor fields
// from main flash through group, in the order the RH850 and RA macros fill them.
struct SizeCase {
  const char* name;
  std::uint8_t code;
  std::string_view part;
  std::uint16_t main;
  std::uint16_t data;
  std::uint32_t dataStart;
  std::uint32_t dataEnd;
  std::uint16_t extUnits;
  std::uint32_t extStart;
  std::uint32_t extEnd;
  std::uint8_t fixed3V;
  std::uint8_t group;
};

// RH850 data flash windows start at 0xFF200000; extended flash is 128 units at 0x01000000.
#define RH850(main, data, end) main, data, 0xFF200000, end, 128, 0x01000000, 0x01007FFF, 0, kOldGroup
// RA data flash windows start at 0x40100000; no extended flash.
#define RA(main, data, end, fixed3v, group) main, data, 0x40100000, end, 0, 0, 0, fixed3v, group

// Each window end is start plus size in bytes minus one. For example, 64 KiB is 0x10000 bytes, so
// 0xFF200000 ends at 0xFF20FFFF; 32 KiB ends at 0xFF207FFF, 192 KiB at 0xFF22FFFF and 256 KiB at
// 0xFF23FFFF, and 8 KiB from 0x40100000 ends at 0x40101FFF. Character positions in the case names
// are 1-based, so in "R7F7017083xxx" the ninth character is 8.
constexpr SizeCase kSizeCases[] = {
    // RH850/D1X by the tenth character.
    {"D1X table entry, tenth x", 0x00, "R7F701401xxxx", RH850(256, 64, 0xFF20FFFF)},
    {"D1X tenth 1", 0x00, "R7F7014011xxx", RH850(128, 64, 0xFF20FFFF)},
    {"D1X tenth 3", 0x00, "R7F7014013xxx", RH850(128, 64, 0xFF20FFFF)},
    {"D1X tenth 2", 0x00, "R7F7014012xxx", RH850(256, 64, 0xFF20FFFF)},
    {"D1X tenth 4", 0x00, "R7F7014014xxx", RH850(256, 64, 0xFF20FFFF)},
    {"D1X too short for a tenth", 0x00, "R7F701401", RH850(256, 64, 0xFF20FFFF)},
    // RH850/F1L by the eighth (row) and ninth (column) characters; data 64 for "R7F70105", else 32.
    {"F1L row 0 col 8", 0x02, "R7F7010083xxx", RH850(256, 32, 0xFF207FFF)},
    {"F1L row 0 col 6", 0x02, "R7F7010063xxx", RH850(2048, 32, 0xFF207FFF)},
    {"F1L row 1 other", 0x02, "R7F70101X3xxx", RH850(1024, 32, 0xFF207FFF)},
    {"F1L row 2 col 3", 0x02, "R7F7010233xxx", RH850(512, 32, 0xFF207FFF)},
    {"F1L row 3 col 4", 0x02, "R7F7010343xxx", RH850(1536, 32, 0xFF207FFF)},
    {"F1L row 4 col 9", 0x02, "R7F7010493xxx", RH850(2048, 32, 0xFF207FFF)},
    {"F1L row 5 col 0", 0x02, "R7F7010503xxx", RH850(768, 64, 0xFF20FFFF)},
    {"F1L row 5 col 2", 0x02, "R7F7010523xxx", RH850(1536, 64, 0xFF20FFFF)},
    {"F1L eighth outside 0-5 keeps main", 0x02, "R7F7010683xxx", RH850(kOldMain, 32, 0xFF207FFF)},
    {"F1L too short for an eighth", 0x02, "R7F7010", RH850(kOldMain, 32, 0xFF207FFF)},
    {"F1L too short for a ninth", 0x02, "R7F70105", RH850(2048, 64, 0xFF20FFFF)},
    // RH850/F1Kx by the first nine characters; every other part 2048.
    {"F1Kx 768 prefix", 0x04, "R7F7016023xxx", RH850(768, 64, 0xFF20FFFF)},
    {"F1Kx 1024 prefix", 0x04, "R7F7015973xxx", RH850(1024, 64, 0xFF20FFFF)},
    {"F1Kx 1536 prefix", 0x04, "R7F7015603xxx", RH850(1536, 64, 0xFF20FFFF)},
    {"F1Kx 2048 prefix", 0x04, "R7F7015613xxx", RH850(2048, 64, 0xFF20FFFF)},
    {"F1Kx not in the list", 0x04, "R7F7015773xxx", RH850(2048, 64, 0xFF20FFFF)},
    {"F1Kx too short", 0x04, "R7F701", RH850(2048, 64, 0xFF20FFFF)},
    // RH850/F1KHx: ninth digit even 6144, odd 8192, else unchanged; data by prefix and ninth character.
    {"F1KHx 70170 ninth 0", 0x08, "R7F7017003xxx", RH850(6144, 192, 0xFF22FFFF)},
    {"F1KHx 70170 ninth 8", 0x08, "R7F7017083xxx", RH850(6144, 256, 0xFF23FFFF)},
    {"F1KHx 70170 ninth 9", 0x08, "R7F7017093xxx", RH850(8192, 256, 0xFF23FFFF)},
    {"F1KHx 70170 ninth 7", 0x08, "R7F7017073xxx", RH850(8192, 192, 0xFF22FFFF)},
    {"F1KHx 70171", 0x08, "R7F7017103xxx", RH850(6144, 256, 0xFF23FFFF)},
    {"F1KHx twelve-character entry", 0x08, "R7F707013xxx", RH850(8192, 192, 0xFF22FFFF)},
    {"F1KHx non-digit ninth keeps main", 0x08, "R7F70170Axxx", RH850(kOldMain, 192, 0xFF22FFFF)},
    // A code without rules changes nothing but Fixed3V.
    {"unknown RH850 code", 0x06, "R7F7010503xxx", kOldMain, kOldData, kOldAddress, kOldAddress, kOldExtUnits,
     kOldAddress, kOldAddress, 0, kOldGroup},
    // RA groups by prefix; main flash by the ninth character.
    {"RA2 letter 5", 0x81, "R7FA2E1A53CFL", RA(32, 8, 0x40101FFF, 0, 3)},
    {"RA2 letter 7", 0x81, "R7FA2E1A73CFM", RA(64, 8, 0x40101FFF, 0, 3)},
    {"RA2 letter 9", 0x81, "R7FA2E1A93CFM", RA(128, 8, 0x40101FFF, 0, 3)},
    {"RA2 letter B", 0x80, "R7FA2A1AB3CFJ", RA(256, 8, 0x40101FFF, 0, 3)},
    {"RA2 letter A", 0x82, "R7FA2L1AA3CFP", RA(128, 8, 0x40101FFF, 0, 3)},
    {"RA4 letter D", 0x91, "R7FA4M2AD3CFP", RA(512, 8, 0x40101FFF, 0, 1)},
    {"RA4 letter C", 0x91, "R7FA4M2AC3CFP", RA(384, 8, 0x40101FFF, 0, 1)},
    {"RA4 letter F", 0x92, "R7FA4M3AF3CFB", RA(1024, 8, 0x40101FFF, 0, 1)},
    {"RA6 letter E", 0xA4, "R7FA6M4AE3CFB", RA(768, 8, 0x40101FFF, 1, 0)},
    {"RA6M5 letter G is no size letter", 0xA8, "R7FA6M5AG2CBG", RA(128, 8, 0x40101FFF, 1, 0)},
    {"RA6M3 letter H, 64 KiB data", 0xA2, "R7FA6M3AH2CBG", RA(2048, 64, 0x4010FFFF, 1, 0)},
    {"RA too short for a ninth", 0xA0, "R7FA6M1A", RA(128, 8, 0x40101FFF, 1, 0)},
    {"RA unknown prefix", 0x90, "R7FA3M1AB3CFP", kOldMain, kOldData, kOldAddress, kOldAddress, kOldExtUnits,
     kOldAddress, kOldAddress, 0, kOldGroup},
    {"RA too short for a prefix", 0x90, "R7FA", kOldMain, kOldData, kOldAddress, kOldAddress, kOldExtUnits, kOldAddress,
     kOldAddress, 0, kOldGroup},
};

#undef RH850
#undef RA

// Texts cut short before the character a rule reads pin each fallback: D1X gives 256, an F1L row
// without a column gives 2048, and RA gives 128. An F1L text without an eighth character keeps the
// old main size.
TEST(ChipSizeStep, SizesAndWindowsFollowTheSeriesAndPartNumber) {
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.part));
    // A fresh OldDescriptor for each case, so one case's results cannot leak into the next.
    ChipDescriptor d = OldDescriptor(c.code);
    // Only the series code picks the rule set, so the part text is read by the rules of whatever
    // series the case names, as the unknown-code case shows.
    if (IsRAChip(c.code)) {
      SizeRAChip(d, c.part);
    } else {
      SizeRH850Chip(d, c.part);
    }
    // All nine fields are checked on every case, including those the rule is expected not to
    // touch.
    EXPECT_EQ(d.MainFlashKB, c.main);
    EXPECT_EQ(d.DataFlashKB, c.data);
    EXPECT_EQ(d.DataFlashStart, c.dataStart);
    EXPECT_EQ(d.DataFlashEnd, c.dataEnd);
    EXPECT_EQ(d.ExtFlashUnits, c.extUnits);
    EXPECT_EQ(d.ExtFlashStart, c.extStart);
    EXPECT_EQ(d.ExtFlashEnd, c.extEnd);
    EXPECT_EQ(d.Fixed3V, c.fixed3V);
    EXPECT_EQ(d.GroupCode, c.group);
  }
}

// One apply case: the series and part for the size step, then expected results that depend on the
// series (chip words, area summary) or on the sizes the size step found (main end, data and
// extended parameters).
struct ApplyCase {
  const char* name;
  std::uint8_t code;
  std::string_view part;
  std::uint16_t chipWordA;
  std::uint16_t chipWordB;
  std::uint8_t areaSummary;
  std::uint32_t mainEnd;
  std::uint16_t dataParam;
  std::uint16_t extParam;
};

// The F1L part sizes to 768 KB, which is 0xC0000 bytes, so MainFlashEnd is 0x000BFFFF; 6144 KB
// gives 0x005FFFFF, 32 KB 0x00007FFF, 512 KB 0x0007FFFF and 2048 KB 0x001FFFFF. DataFlashParam is
// four times the data size in KB (64 → 256, 256 → 1024, 8 → 32), and ExtFlashParam equals the 128
// extended units on RH850 and 0 on RA.
constexpr ApplyCase kApplyCases[] = {
    {"RH850 F1L", 0x02, "R7F7010503xxx", 1024, 4, 3, 0x000BFFFF, 256, 128},
    {"RH850 F1KHx", 0x08, "R7F7017083xxx", 1024, 4, 3, 0x005FFFFF, 1024, 128},
    {"RA2 (size step sets group 3)", 0x81, "R7FA2E1A53CFL", 2048, 1024, 1, 0x00007FFF, 32, 0},
    {"RA4 (size step sets group 1)", 0x91, "R7FA4M2AD3CFP", 2048, 1024, 1, 0x0007FFFF, 32, 0},
    {"RA6M3", 0xA2, "R7FA6M3AH2CBG", 2048, 1024, 1, 0x001FFFFF, 256, 0},
};

TEST(ChipApplyStep, SetsDefaultsWindowsAndSettingsBytes) {
  for (const ApplyCase& c : kApplyCases) {
    SCOPED_TRACE(c.name);
    ChipDescriptor d;
    // SetChipStartValues resets SeriesCode to 0 (see StartValuesAndFamilyBit), so the code must be
    // set after it, not before.
    SetChipStartValues(d);
    d.SeriesCode = c.code;
    // These fields and the four settings get non-default values that the apply step must
    // overwrite, so the checks below can tell a reset from an untouched value.
    d.BinLoadOffset = 0x4000;
    d.ProtectionByte = 0x1F;
    model::ProgramSettings settings;
    settings.ClockIndex = 9;
    settings.InterfaceFlags = 0x37;
    settings.AreaFlags = 0x2F;
    settings.AreaSummary = 0x1C;
    // The size step must run before apply, because the main end and the parameters are derived
    // from the sizes it wrote.
    if (IsRAChip(c.code)) {
      SizeRAChip(d, c.part);
      ApplyRAChip(d, settings);
    } else {
      SizeRH850Chip(d, c.part);
      ApplyRH850Chip(d, settings);
    }
    EXPECT_EQ(d.PresetByteA, 10);
    EXPECT_EQ(d.PresetByteB, 10);
    EXPECT_EQ(d.PresetWord, 500);
    EXPECT_EQ(d.MainImageBase, 0U);
    EXPECT_EQ(d.ProtectionByte, 0xFF);
    // GroupCode is 0 after apply, even for the RA2 and RA4 parts whose size step set 3 or 1.
    EXPECT_EQ(d.GroupCode, 0);
    EXPECT_EQ(d.SpareByte, 0);
    EXPECT_EQ(d.OptionWordCount, 8);
    EXPECT_EQ(d.IdCodeLength, 16);
    EXPECT_EQ(d.ChipWordA, c.chipWordA);
    EXPECT_EQ(d.ChipWordB, c.chipWordB);
    EXPECT_EQ(d.MainFlashStart, 0U);
    EXPECT_EQ(d.MainFlashEnd, c.mainEnd);
    EXPECT_EQ(d.BinLoadOffset, 0U);
    // MainFlashParam is the KB count itself, unlike the data parameter, which is scaled by four.
    EXPECT_EQ(d.MainFlashParam, d.MainFlashKB);
    EXPECT_EQ(d.DataFlashParam, c.dataParam);
    EXPECT_EQ(d.ExtFlashParam, c.extParam);
    // The apply step also rewrites the settings object: ClockIndex to 2, InterfaceFlags to 0,
    // AreaFlags to 0x80, and AreaSummary to 3 on RH850 or 1 on RA.
    EXPECT_EQ(settings.ClockIndex, 2);
    EXPECT_EQ(settings.InterfaceFlags, 0);
    EXPECT_EQ(settings.AreaFlags, 0x80);
    EXPECT_EQ(settings.AreaSummary, c.areaSummary);
  }
}

// Starts from a filled RA descriptor so that every reset is visible. The name is cleared, the
// sizes and codes are zeroed, both main window ends become 0xFFFFFFFF, the chip words become the
// 1024 and 4 the RH850 apply cases expect, and FamilyCode becomes 80.
TEST(ChipDescriptor, StartValuesAndFamilyBit) {
  ChipDescriptor d = OldDescriptor(0x91);
  d.SelectedChipName = "R7FA4M2AD3CFP";
  d.FamilyCode = 1;
  d.ChipWordA = 2048;
  d.ChipWordB = 1024;
  d.MainFlashStart = 0;
  d.MainFlashEnd = 0x7FFFF;
  d.BinLoadOffset = 0x100;
  SetChipStartValues(d);
  EXPECT_EQ(d.SelectedChipName, "");
  EXPECT_EQ(d.FamilyCode, 80);
  EXPECT_EQ(d.SeriesCode, 0);
  EXPECT_EQ(d.ChipIndex, 0);
  EXPECT_EQ(d.MainFlashKB, 0);
  EXPECT_EQ(d.DataFlashKB, 0);
  EXPECT_EQ(d.ChipWordA, 1024);
  EXPECT_EQ(d.ChipWordB, 4);
  EXPECT_EQ(d.MainFlashStart, 0xFFFFFFFFU);
  EXPECT_EQ(d.MainFlashEnd, 0xFFFFFFFFU);
  EXPECT_EQ(d.BinLoadOffset, 0U);
  EXPECT_EQ(d.ExtFlashUnits, 0);
  EXPECT_EQ(d.GroupCode, 0);
  EXPECT_EQ(d.Fixed3V, 0);

  // Pins 0x7F as not RA and 0x80 as RA, plus 0x00 and 0xA9, the lowest and highest series codes in
  // the chip table.
  EXPECT_FALSE(IsRAChip(0x00));
  EXPECT_FALSE(IsRAChip(0x7F));
  EXPECT_TRUE(IsRAChip(0x80));
  EXPECT_TRUE(IsRAChip(0xA9));
}

// A data size of 0 switches both texts to "No Data Flash." in place of a data size; the pane text
// adds " Size" after each label.
TEST(ChipInfoTexts, WithAndWithoutDataFlash) {
  struct Case {
    std::uint16_t main;
    std::uint16_t data;
    const char* label;
    const char* pane;
  };
  const Case cases[] = {
      {2048, 64, "Flash=2048KB, Data Falsh=64KB.", "Flash Size =2048KB, Data Falsh Size =64KB."},
      {32, 8, "Flash=32KB, Data Falsh=8KB.", "Flash Size =32KB, Data Falsh Size =8KB."},
      {512, 0, "Flash=512KB, No Data Flash.", "Flash Size =512KB, No Data Flash."},
  };
  for (const Case& c : cases) {
    ChipDescriptor d;
    d.MainFlashKB = c.main;
    d.DataFlashKB = c.data;
    EXPECT_EQ(ChipInfoLabelText(d), c.label);
    EXPECT_EQ(ChipInfoPaneText(d), c.pane);
  }
}

}  // namespace
}  // namespace tamselgp::chip
