// The loading and saving commands of the main window, with the checksum lines and hex views they
// refresh, on a station with test doubles and real files.
#include <gtest/gtest.h>

#include <boost/crc.hpp>
#include <functional>
#include <numeric>

#include "image/hex_reader.h"
#include "image/srecord_reader.h"
#include "support/cli_run.h"
#include "support/record_text.h"
#include "support/station_fixture.h"

namespace tamselgp::app {
using window::ControlId;
using window::WindowModelListener;
namespace {

using tamselgp::testing::Hex8Text;

using testing::IntelRecord;
using testing::MotorolaRecord;

constexpr const char* kRH850 = "R7F701401xxxx";  // 256 KiB main, 64 KiB data, 32 KiB ext
constexpr const char* kRA = "R7FA2E1A93DBV";     // 128 KiB main, 8 KiB data, no ext
// The prefix the log puts before a load's headline line; tests compare it exactly, so the
// station's reported time must match it.
constexpr const char* kStamp = "> 2026/12/13 18:37:04 ";

// CRC-32 with polynomial 0x04C11DB7, an all-ones start, no reflection and no final XOR (the MPEG-2
// variant), over image[first..last]. `last` is inclusive, hence the +1 on the end pointer: first 0
// and last 3 cover four bytes.
std::uint32_t MpegCrc(std::span<const std::uint8_t> image, std::size_t first, std::size_t last) {
  boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false> crc;
  crc.process_block(image.data() + first, image.data() + last + 1);
  return crc.checksum();
}

// Plain byte sum over image[first..last], inclusive like MpegCrc. The uint32_t start value makes
// the sum 32-bit and wrap modulo 2^32, e.g. bytes 1, 2, 3, 4 give 10.
std::uint32_t ByteSum(std::span<const std::uint8_t> image, std::size_t first, std::size_t last) {
  return std::accumulate(image.begin() + static_cast<std::ptrdiff_t>(first),
                         image.begin() + static_cast<std::ptrdiff_t>(last) + 1, std::uint32_t{0});
}

// True when every byte holds the erased value 0xFF; an empty span also gives true.
bool AllBlank(std::span<const std::uint8_t> image) {
  return std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0xFF; });
}

// Each test gets a started station whose start-up prompts are already cleared, so
// `prompter.messages` holds only what the test itself causes.
class ImageCommandsTest : public testing::StationFixture {
 protected:
  ImageCommandsTest() {
    Start();
    prompter.messages.clear();  // the start-up box about the missing firmware file
  }

  // Writes the lines to the work folder, each one ending in CRLF including the last, and returns
  // the full path as the file dialog would give it.
  std::string File(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return workDir.Write(name, text).string();
  }
  // Writes the bytes unchanged, for files the extension sends to the binary reader.
  std::string Binary(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return workDir.Write(name, std::string(bytes.begin(), bytes.end())).string();
  }
  // The answer must be queued before Activate, because the command asks the prompter for its file
  // while it runs.
  void Run(ControlId command, const std::string& path) {
    prompter.Choose(path);
    station->Activate(command);
  }
  // Log lines added since index `from`, which must not exceed the current line count.
  std::vector<std::string> NewLines(std::size_t from) const {
    const auto& lines = station->Core().Log().Lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
  }
  std::size_t LineCount() const { return station->Core().Log().Lines().size(); }
  bool Checked(ControlId id) const { return station->Window().Checked(id); }
};

// Nothing is queued in the prompter, so the open dialog is cancelled. The images and boxes are set
// away from their defaults first, so the checks show the command resets them.
TEST_F(ImageCommandsTest, CancellingTheFirstLoadLeavesBlankImagesAndUncheckedBoxes) {
  SelectPart(kRH850);
  Writable().Images().MainFlashImage[5] = 0;
  Writable().Images().DataFlashImage[5] = 0;
  Writable().Images().ExtFlashImage[5] = 0;
  station->Window().SetChecked(ControlId::ChkBoxEePg, true);
  station->Window().SetChecked(ControlId::ChkBoxPrgExF, true);

  station->Activate(ControlId::Execute1);  // no file chosen

  EXPECT_TRUE(AllBlank(station->Core().Images().MainFlashImage));
  EXPECT_TRUE(AllBlank(station->Core().Images().DataFlashImage));
  EXPECT_TRUE(AllBlank(station->Core().Images().ExtFlashImage));
  EXPECT_FALSE(Checked(ControlId::ChkBoxEePg));
  EXPECT_FALSE(Checked(ControlId::ChkBoxPrgExF));
  ASSERT_EQ(prompter.fileRequests.size(), 1u);
  // The open dialog starts on the fourth filter entry, filters[3], which accepts the Intel HEX and
  // S-record extensions together.
  EXPECT_EQ(prompter.fileRequests[0].filterIndex, 4);
  EXPECT_EQ(prompter.fileRequests[0].filters[3].patterns, "*.HEX;*.MOT;*.S19");
}

// The Motorola file adds to the Intel file's bytes without clearing them. The log and edits
// describe only the second file: first 0x200, last 0x201, sum 0x10 + 0x20 = 0x30, shown 16-bit as
// 0x0030.
TEST_F(ImageCommandsTest, LoadMoreAddsToTheImageAndTheLinesDescribeTheLastFile) {
  SelectPart(kRH850);
  const std::string hex = File("first.hex", {IntelRecord(0x0100, 0, {1, 2, 3, 4}), ":00000001FF"});
  const std::string mot = File("second.mot", {MotorolaRecord(1, 0x0200, {0x10, 0x20}), "S9030000FC"});

  Run(ControlId::SpdBtnOpen, hex);
  const std::size_t before = LineCount();
  Run(ControlId::SpdBtnLodMore, mot);

  const auto& main = station->Core().Images().MainFlashImage;
  EXPECT_EQ(main[0x100], 1);
  EXPECT_EQ(main[0x103], 4);
  EXPECT_EQ(main[0x200], 0x10);
  EXPECT_EQ(main[0x201], 0x20);
  EXPECT_TRUE(station->Core().State().ObjectLoaded);
  EXPECT_EQ(station->Core().State().ObjectFileName, "second.mot");
  EXPECT_EQ(station->Window().Text(ControlId::FileInfoEdit), mot);
  EXPECT_EQ(station->Window().Text(ControlId::ProductEdit), "second.mot");
  const std::vector<std::string> lines = NewLines(before);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::string(kStamp) + "Load Object File of \"" + mot + "\"!");
  EXPECT_EQ(lines[1], "   > 目标文件首地址 = 0x00000200.");
  EXPECT_EQ(lines[2], "   > 目标文件尾地址 = 0x00000201.");
  EXPECT_EQ(lines[3], "   > 目标文件校验和 = 0x00000030.");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(station->Window().StatusText(0), "文件校验和：0x0030");
}

// Three cases: kRH850 with the CRC box on, kRH850 with it off (byte sum), and kRA, which has no
// ext area.
TEST_F(ImageCommandsTest, ChecksumLinesFollowTheCrcBoxAndTheChipsAreas) {
  struct Case {
    const char* part;
    bool crc;
    bool extLines;
  };
  for (const Case& c : {Case{kRH850, true, true}, Case{kRH850, false, true}, Case{kRA, true, false}}) {
    SCOPED_TRACE(std::string(c.part) + (c.crc ? " crc" : " sum"));
    SelectPart(c.part);
    station->Window().SetChecked(ControlId::ChkBoxCrcEN, c.crc);
    // Kept so the kRA case can show that a chip without ext flash leaves the ext sum untouched.
    const std::uint32_t extBefore = station->Core().Sums().ExtVerifySum;
    const std::size_t before = LineCount();
    Run(ControlId::SpdBtnOpen, File("fw.hex", {IntelRecord(0x0010, 0, {0xA5, 0x5A, 0x00, 0x7F})}));

    const auto& main = station->Core().Images().MainFlashImage;
    // The whole main area is summed, not just the file's bytes: kRH850's 256 KiB gives last =
    // 0x3FFFF.
    const std::size_t last = std::size_t{station->Core().Chip().MainFlashKB} * 1024 - 1;
    const std::uint32_t verify = c.crc ? MpegCrc(main, 0, last) : ByteSum(main, 0, last);
    // The binary sum is always the byte sum cut to 16 bits, whatever the CRC box says.
    const std::uint16_t binary = static_cast<std::uint16_t>(ByteSum(main, 0, last));
    EXPECT_EQ(station->Core().Sums().MainVerifySum, verify);
    EXPECT_EQ(station->Core().Sums().MainBinarySum, binary);

    const std::vector<std::string> lines = NewLines(before);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "   > 目标Flash首地址 = 0x00000000.");
    EXPECT_EQ(lines[7], "   > 目标Flash尾地址 = " + Hex8Text(static_cast<std::uint32_t>(last)) + ".");
    EXPECT_EQ(lines[8], "   > 目标芯片校验和  = " + Hex8Text(verify) + ".");
    // The maker sum is read back from the station rather than computed, so only its format and
    // place on the line are checked.
    char quorix[64];
    std::snprintf(quorix, sizeof quorix, "   > 目标芯片Quorix校验和 = 0x%04X/0x%04X.", binary,
                  station->Core().Sums().MainMakerSum);
    EXPECT_EQ(lines[9], quorix);
    char status[32];
    std::snprintf(status, sizeof status, "芯片校验和：0x%04X", binary);
    EXPECT_EQ(station->Window().StatusText(1), status);

    const auto extLine = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& line) { return line.starts_with("> Ext. Flash"); });
    // The ext line appears only for a chip with an ext area.
    EXPECT_EQ(extLine != lines.end(), c.extLines);
    if (!c.extLines) {
      EXPECT_EQ(station->Core().Sums().ExtVerifySum, extBefore);
    }
    // The data line is checked for every chip, over the whole data area, with the same CRC-or-sum
    // choice as the main area.
    const std::size_t dataBytes = std::size_t{station->Core().Chip().DataFlashKB} * 1024;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "> Data Flash CheckSum32 = " +
                            Hex8Text(c.crc ? MpegCrc(station->Core().Images().DataFlashImage, 0, dataBytes - 1)
                                           : ByteSum(station->Core().Images().DataFlashImage, 0, dataBytes - 1)) +
                            "."),
              lines.end());
  }
}

// The offset text is parsed as hex with 0x or $, or decimal otherwise, then rounded down to a
// multiple of 16. So 0x1008 lands at 0x1000, 4096 at 0x1000, and $2010 and 0x30 stay as they are.
// An invalid entry or a closed dialog places the file at 0.
TEST_F(ImageCommandsTest, BinaryMainFilesLandAtTheOffsetRoundedDownToSixteen) {
  SelectPart(kRH850);
  struct Case {
    const char* name;
    const char* offsetText;  // nothing = the dialog is closed without OK
    std::size_t index;
    const char* message;
  };
  const Case cases[] = {
      {"fw.bin", "0x1008", 0x1000, nullptr},
      {"fw.Bin", "$2010", 0x2010, nullptr},
      {"fw.txt", "4096", 0x1000, nullptr},
      {"firmware", "0x30", 0x30, nullptr},
      {"fw.BIN", "zz", 0, "'zz' is not a valid integer value"},
      {"fw.dat", nullptr, 0, nullptr},
  };
  // Starts like an S-record line, but the non-S-record extensions must still send it to the binary
  // reader.
  const std::vector<std::uint8_t> content{'S', '1', 0x00, 0xC3, 0x7E};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter.messages.clear();
    prompter.onDialog = [&](platform::DialogId id) {
      EXPECT_EQ(id, platform::DialogId::BinOffset);
      station->OffsetDialog().FormShow();
      // The dialog resets its edit to zero each time it is shown, so one case's offset never
      // carries into the next.
      EXPECT_EQ(station->OffsetDialog().EditOfsAddr, "0x00000000");
      if (!c.offsetText) return platform::DialogResult::Closed;
      station->OffsetDialog().EditOfsAddr = c.offsetText;
      station->OffsetDialog().BitBtn1Click();
      return platform::DialogResult::Ok;
    };
    Run(ControlId::SpdBtnOpen, Binary(c.name, content));

    const auto& main = station->Core().Images().MainFlashImage;
    EXPECT_TRUE(std::equal(content.begin(), content.end(), main.begin() + static_cast<std::ptrdiff_t>(c.index)));
    // The file addresses and sum count from the file's own start, not the offset: start 0, end 4,
    // sum of the five bytes.
    EXPECT_EQ(station->Core().State().FileStartAddress, 0u);
    EXPECT_EQ(station->Core().State().FileEndAddress, content.size() - 1);
    EXPECT_EQ(station->Core().State().MainFileSum, std::accumulate(content.begin(), content.end(), 0u));
    if (c.message) {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, c.message);
    } else {
      EXPECT_TRUE(prompter.messages.empty());
    }
  }
}

// One rule for every loading command: the extension, in any case, chooses the reader.
TEST_F(ImageCommandsTest, TheExtensionInAnyCaseChoosesTheReaderOnEveryLoad) {
  // Each name is tried with each loading command, so one extension table must serve them all.
  SelectPart(kRH850);
  enum class Kind { Hex, SRecord, Binary };
  const std::pair<const char*, Kind> names[] = {
      {"fw.hex", Kind::Hex},     {"fw.HEX", Kind::Hex},      {"fw.Hex", Kind::Hex},        {"fw.ihx", Kind::Hex},
      {"fw.IHX", Kind::Hex},     {"fw.mot", Kind::SRecord},  {"fw.MOT", Kind::SRecord},    {"fw.s19", Kind::SRecord},
      {"fw.S19", Kind::SRecord}, {"fw.s28", Kind::SRecord},  {"fw.S28", Kind::SRecord},    {"fw.s37", Kind::SRecord},
      {"fw.S37", Kind::SRecord}, {"fw.srec", Kind::SRecord}, {"fw.SRec", Kind::SRecord},   {"fw.bin", Kind::Binary},
      {"fw.BIN", Kind::Binary},  {"firmware", Kind::Binary}, {"fw.hex.txt", Kind::Binary}, {"fw.s3", Kind::Binary},
      {"fw.hexa", Kind::Binary}, {"hex", Kind::Binary},
  };
  struct Load {
    const char* name;
    ControlId command;
    std::uint32_t address;  // where the records put D1 D2: 0x10 into the command's image
    bool offsetDialog;      // binary files are placed by the offset dialog
  };
  const Load loads[] = {{"first load", ControlId::SpdBtnOpen, 0x10, true},
                        {"load more", ControlId::SpdBtnLodMore, 0x10, true},
                        {"data load", ControlId::LoadDataFlashFile1, 0xFF200010, false},
                        {"data load (File menu)", ControlId::LoadDataFlash1, 0xFF200010, false},
                        {"ext load", ControlId::LoadBootFlash1, 0x01000010, false}};
  for (const Load& load : loads) {
    // The upper two address bytes go into a type-04 extended linear address record. For 0xFF200010
    // it carries FF 20, and the 0x10 record then lands at 0xFF200010.
    const auto upper = static_cast<std::uint8_t>(load.address >> 24),
               high = static_cast<std::uint8_t>(load.address >> 16);
    const std::string hex = IntelRecord(0, 4, {upper, high}) + "\r\n" + IntelRecord(0x10, 0, {0xD1, 0xD2}) + "\r\n";
    const std::string srec = MotorolaRecord(3, load.address, {0xD1, 0xD2}) + "\r\n";
    for (const auto& [name, kind] : names) {
      SCOPED_TRACE(std::string(name) + " by " + load.name);
      // Cleared so a byte from the previous name cannot pass for this one.
      image::ClearImages(Writable().Images());
      prompter.messages.clear();
      prompter.dialogsShown.clear();
      // A binary file holds the Intel HEX text: read as records it would store D1 D2.
      Run(load.command, workDir.Write(name, kind == Kind::SRecord ? srec : hex).string());

      // Ext loads fill the ext image, loads with the offset dialog fill main, and the rest fill
      // data.
      const auto& image = load.command == ControlId::LoadBootFlash1 ? station->Core().Images().ExtFlashImage
                          : load.offsetDialog                       ? station->Core().Images().MainFlashImage
                                                                    : station->Core().Images().DataFlashImage;
      EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;
      if (kind == Kind::Binary) {
        // A binary read stores the text itself, so index 0 holds the ':' that starts the Intel
        // record. Data and ext binary loads land at 0 because no offset dialog places them.
        EXPECT_EQ(image[0], ':');
        EXPECT_NE(image[0x10], 0xD1);
      } else {
        EXPECT_EQ(image[0x10], 0xD1);
        EXPECT_EQ(image[0x11], 0xD2);
      }
      // Only a binary file loaded into the main area opens the offset dialog.
      EXPECT_EQ(!prompter.dialogsShown.empty(), load.offsetDialog && kind == Kind::Binary);
    }
  }
}

// The data and ext loads add their lines to the pane and leave the main file's state alone.
TEST_F(ImageCommandsTest, DataAndExtLoadsReportTheirFileAndLeaveTheMainStateAlone) {
  // Both commands read the same file; its 0xFF200010 address serves only to give each load a line
  // to report.
  SelectPart(kRH850);
  for (const ControlId command : {ControlId::LoadDataFlashFile1, ControlId::LoadBootFlash1}) {
    const std::string path = File("area.mot", {MotorolaRecord(3, 0xFF200010, {0xD1})});
    const std::size_t before = LineCount();
    const std::string status = station->Window().StatusText(0);
    Run(command, path);

    const bool data = command == ControlId::LoadDataFlashFile1;
    const std::vector<std::string> lines = NewLines(before);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(kStamp) +
                            (data ? "Load Data Flash File of \"" : "Load Ext. Data Flash File of \"") + path + "\"!");
    EXPECT_TRUE(lines[2].starts_with(data ? "> Data Flash CheckSum32 = " : "> Ext. Flash CheckSum32 = "));
    // No main load ran in this test, so the first status panel and ObjectLoaded must stay at their
    // defaults.
    EXPECT_EQ(station->Window().StatusText(0), status);
    EXPECT_FALSE(station->Core().State().ObjectLoaded);
  }
}

// The first type-04 record sets the upper address to 0x0100, so the 0x0010 record lands at
// 0x01000010, index 16 of the ext image. The next type-04 record returns to 0 for the main byte.
TEST_F(ImageCommandsTest, ExtRecordsTickTheExtBoxesAndABlankDataImageUnticksTheDataBoxes) {
  SelectPart(kRH850);
  station->Window().SetChecked(ControlId::ChkBoxEpEr, true);
  station->Window().SetChecked(ControlId::ChkBoxEePg, true);
  Run(ControlId::SpdBtnOpen, File("fw.hex", {IntelRecord(0x0000, 0x04, {0x01, 0x00}), IntelRecord(0x0010, 0, {0xE1}),
                                             IntelRecord(0x0000, 0x04, {0, 0}), IntelRecord(0x0000, 0, {0x11})}));

  EXPECT_EQ(station->Core().Images().ExtFlashImage[16], 0xE1);
  EXPECT_EQ(station->Core().Images().MainFlashImage[0], 0x11);
  EXPECT_TRUE(station->Core().Settings().ProgramExtFlash);
  EXPECT_TRUE(Checked(ControlId::ChkBoxPrgExF));
  EXPECT_TRUE(Checked(ControlId::ChkBoxErsExF));
  EXPECT_FALSE(station->Core().Settings().ProgramDataFlash);
  EXPECT_FALSE(Checked(ControlId::ChkBoxEpEr));
  EXPECT_FALSE(Checked(ControlId::ChkBoxEePg));
  // One hex-view row per 16 bytes: 32 KiB ext gives 2048 rows from 0x01000000, 256 KiB main gives
  // 16384, and 64 KiB data gives 4096.
  EXPECT_EQ(station->Window().HexView(HexViewId::Ext).rows, 2048u);
  EXPECT_EQ(station->Window().HexView(HexViewId::Ext).firstAddress, 0x01000000u);
  EXPECT_EQ(station->Window().HexView(HexViewId::Main).rows, 256u * 1024 / 16);
  EXPECT_EQ(station->Window().HexView(HexViewId::Data).rows, 64u * 64);
}

TEST_F(ImageCommandsTest, ABadLineShowsTheErrorBoxAndAbortStopsReading) {
  SelectPart(kRA);
  // Blank lines and the "x" line raise no message; the seventh line (counting from 1) is the
  // record built with a bad checksum.
  const std::vector<std::string> lines{"",
                                       "x",
                                       IntelRecord(0x0000, 0, {1}),
                                       "",
                                       IntelRecord(0x0001, 0, {2}),
                                       "",
                                       IntelRecord(0x0002, 0, {3}, 1),
                                       IntelRecord(0x0003, 0, {4})};
  for (const bool goOn : {true, false}) {
    SCOPED_TRACE(goOn);
    prompter.messages.clear();
    prompter.confirmAnswer = goOn;
    Run(ControlId::SpdBtnOpen, File("bad.hex", lines));

    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Line 7 Data Error : 4.");
    EXPECT_EQ(prompter.messages[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(station->Core().Images().MainFlashImage[2], 3);  // stored before the checksum was checked
    // Answering yes goes on and stores byte 4; no stops before it, leaving 0xFF.
    EXPECT_EQ(station->Core().Images().MainFlashImage[3], goOn ? 4 : 0xFF);
    // The sum counts the bad line's byte too: 1+2+3+4 = 10 going on, 1+2+3 = 6 stopping.
    EXPECT_EQ(station->Core().State().MainFileSum, goOn ? 10u : 6u);
  }
}

TEST_F(ImageCommandsTest, AFileThatCannotBeReadIsReportedAndTheImagesKeepWhatTheyHad) {
  SelectPart(kRA);
  Run(ControlId::SpdBtnOpen, File("good.hex", {IntelRecord(0x0000, 0, {0x42})}));
  // The missing file is reported by name, and the main image keeps the byte from the earlier load.
  Run(ControlId::SpdBtnLodMore, (workDir.path() / "missing.hex").string());

  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(prompter.messages[0].text.find("missing.hex"), std::string::npos);
  EXPECT_EQ(prompter.messages[0].kind, platform::MessageKind::Error);
  EXPECT_EQ(station->Core().Images().MainFlashImage[0], 0x42);
}

// What a station shows after an image command: everything the loads and saves touch.
struct ImageStateSnapshot {
  // Copied into vectors so two stations' images compare directly.
  std::vector<std::uint8_t> main, data, ext;
  std::vector<std::string> newLines;
  std::vector<std::pair<std::string, platform::MessageKind>> messages;
  std::vector<std::string> texts;
  std::vector<bool> boxes;
  // File addresses and sums, the three verify sums and the binary load offset; the constructor
  // then adds the row count and first address of each hex view.
  std::vector<std::uint32_t> numbers;

  ImageStateSnapshot(const window::StationWindow& w, std::size_t linesFrom, const testing::FakePrompter& prompter)
      : main(w.Core().Images().MainFlashImage.begin(), w.Core().Images().MainFlashImage.end()),
        data(w.Core().Images().DataFlashImage.begin(), w.Core().Images().DataFlashImage.end()),
        ext(w.Core().Images().ExtFlashImage.begin(), w.Core().Images().ExtFlashImage.end()),
        newLines(w.Core().Log().Lines().begin() + static_cast<std::ptrdiff_t>(linesFrom), w.Core().Log().Lines().end()),
        texts{w.Core().State().ObjectFileName, w.Window().Text(ControlId::FileInfoEdit),
              w.Window().Text(ControlId::ProductEdit), w.Window().StatusText(0), w.Window().StatusText(1)},
        boxes{w.Core().State().ObjectLoaded,
              w.Core().Settings().ProgramDataFlash,
              w.Core().Settings().ProgramExtFlash,
              w.Window().Checked(ControlId::ChkBoxEePg),
              w.Window().Checked(ControlId::ChkBoxEpEr),
              w.Window().Checked(ControlId::ChkBoxPrgExF),
              w.Window().Checked(ControlId::ChkBoxErsExF)},
        numbers{w.Core().State().FileStartAddress, w.Core().State().FileEndAddress, w.Core().State().MainFileSum,
                w.Core().State().DataFileSum,      w.Core().State().ExtFileSum,     w.Core().Sums().MainVerifySum,
                w.Core().Sums().DataVerifySum,     w.Core().Sums().ExtVerifySum,    w.Core().Chip().BinLoadOffset} {
    for (const auto& message : prompter.messages) messages.emplace_back(message.text, message.kind);
    for (const HexViewId view : {HexViewId::Main, HexViewId::Data, HexViewId::Ext}) {
      numbers.push_back(static_cast<std::uint32_t>(w.Window().HexView(view).rows));
      numbers.push_back(w.Window().HexView(view).firstAddress);
    }
  }
};

// Images are compared with EXPECT_TRUE so a failure prints one short note, not both whole images.
void ExpectSameState(const ImageStateSnapshot& command, const ImageStateSnapshot& operation) {
  EXPECT_TRUE(command.main == operation.main) << "main images differ";
  EXPECT_TRUE(command.data == operation.data) << "data images differ";
  EXPECT_TRUE(command.ext == operation.ext) << "ext images differ";
  EXPECT_EQ(command.newLines, operation.newLines);
  EXPECT_EQ(command.messages, operation.messages);
  EXPECT_EQ(command.texts, operation.texts);
  EXPECT_EQ(command.boxes, operation.boxes);
  EXPECT_EQ(command.numbers, operation.numbers);
}

// The operations a front-end without dialogs calls do what the window's commands do with the same
// answers, and never ask the operator for a file or a dialog. One station runs the commands, its twin
// the operations, step by step from the same state.
TEST_F(ImageCommandsTest, TheOperationsDoWhatTheCommandsDoWithoutAnyDialog) {
  // The twin shares the clock, random source, sleeper and catalog, but has its own prompter, so
  // its messages and requests stay apart from the window's.
  testing::FakePrompter twinPrompter;
  Station twinCore(StationPorts{clock, twinPrompter, random, sleeper, catalog, {}});
  window::StationWindow twin(twinCore);
  twin.FormShow(Context());
  twinPrompter.messages.clear();  // the start-up box about the missing firmware file
  const std::size_t startLines = LineCount(), twinStartLines = twin.Core().Log().Lines().size();
  SelectPart(kRH850);
  ASSERT_TRUE(twin.SelectChip(kRH850));
  // Both stations must match before the first step, so any later difference comes from that step.
  ExpectSameState({*station, startLines, prompter}, {twin, twinStartLines, twinPrompter});

  // One file touching all three areas: D1 at 0xFF200010 (data), E1 at 0x01000020 (ext), and 1 2 3
  // at 0x300 (main).
  const std::string records =
      File("fw.hex", {IntelRecord(0, 4, {0xFF, 0x20}), IntelRecord(0x10, 0, {0xD1}), IntelRecord(0, 4, {0x01, 0x00}),
                      IntelRecord(0x20, 0, {0xE1}), IntelRecord(0, 4, {0, 0}), IntelRecord(0x300, 0, {1, 2, 3})});
  const std::string badLine = File("bad.mot", {MotorolaRecord(3, 0xFF200040, {0xAB}), "S1030000FF"});
  const std::string bin = Binary("fw.bin", {0x5A, 0xA5, 0x01});
  const std::string missing = (workDir.path() / "missing.hex").string();
  struct Step {
    const char* name;
    ControlId command;
    std::string chosen;
    const char* offsetText;                   // the offset dialog's edit at OK; nothing = closed without OK
    std::function<void(Station&)> operation;  // on the twin's core
  };
  const Step steps[] = {
      {"first load", ControlId::SpdBtnOpen, records, nullptr,
       [&](Station& s) { s.LoadMainFile(records, LoadMode::First); }},
      {"binary load more at an offset", ControlId::SpdBtnLodMore, bin, "0x1008",
       [&](Station& s) { s.LoadMainFile(bin, LoadMode::More, 0x1008); }},
      {"data load with a bad line", ControlId::LoadDataFlashFile1, badLine, nullptr,
       [&](Station& s) { s.LoadAreaFile(Area::Data, badLine); }},
      {"binary ext load", ControlId::LoadBootFlash1, bin, nullptr, [&](Station& s) { s.LoadAreaFile(Area::Ext, bin); }},
      {"load more of a missing file", ControlId::SpdBtnLodMore, missing, nullptr,
       [&](Station& s) { s.LoadMainFile(missing, LoadMode::More); }},
      {"binary first load, offset dialog closed", ControlId::SpdBtnOpen, bin, nullptr,
       [&](Station& s) { s.LoadMainFile(bin, LoadMode::First); }},
      {"load more as a main area load", ControlId::SpdBtnLodMore, records, nullptr,
       [&](Station& s) { s.LoadAreaFile(Area::Main, records); }},
  };
  // Each step runs the window command with the dialog answered as the step says, then the matching
  // operation on the twin, and compares only the lines each added.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    prompter.messages.clear();
    twinPrompter.messages.clear();
    // A closed dialog must match an operation given no offset; OK with "0x1008" must match passing
    // 0x1008.
    prompter.onDialog = [&](platform::DialogId) {
      station->OffsetDialog().FormShow();
      if (!step.offsetText) return platform::DialogResult::Closed;
      station->OffsetDialog().EditOfsAddr = step.offsetText;
      station->OffsetDialog().BitBtn1Click();
      return platform::DialogResult::Ok;
    };
    const std::size_t linesBefore = LineCount(), twinLinesBefore = twin.Core().Log().Lines().size();
    Run(step.command, step.chosen);
    step.operation(twin.Core());
    ExpectSameState({*station, linesBefore, prompter}, {twin, twinLinesBefore, twinPrompter});
  }
  // The handler refers to the loop's `step`, which no longer exists after the loop, so it is
  // cleared before the saves.
  prompter.onDialog = nullptr;

  struct Save {
    ControlId command;
    int entry;
    Area area;
    SaveFormat format;
  };
  // The save dialog's entry picks the format: 1 binary, 2 Intel HEX, 3 S-record.
  const Save saves[] = {{ControlId::SaveFile1, 1, Area::Main, SaveFormat::Binary},
                        {ControlId::SaveFile1, 3, Area::Main, SaveFormat::SRecord},
                        {ControlId::SaveDataFlashtoFile1, 2, Area::Data, SaveFormat::IntelHex},
                        {ControlId::SaveDataFlashtoFile1, 1, Area::Data, SaveFormat::Binary},
                        {ControlId::SavBootFlash1, 3, Area::Ext, SaveFormat::SRecord},
                        {ControlId::SavBootFlash1, 1, Area::Ext, SaveFormat::Binary}};
  for (const Save& save : saves) {
    SCOPED_TRACE(save.entry);
    const std::filesystem::path byCommand = workDir.path() / "command.out", byOperation = workDir.path() / "op.out";
    prompter.Choose(byCommand.string(), save.entry);
    station->Activate(save.command);
    // Both stations hold the same images after the steps above, so the command and the operation
    // must write byte-identical files.
    EXPECT_TRUE(twin.Core().SaveArea(save.area, byOperation.string(), save.format));
    EXPECT_EQ(testing::ReadFile(byCommand), testing::ReadFile(byOperation));
  }
  // A folder that does not exist makes SaveArea return false and show one error, with no dialog.
  EXPECT_FALSE(
      twin.Core().SaveArea(Area::Main, (workDir.path() / "no-such-folder" / "a.hex").string(), SaveFormat::IntelHex));
  ASSERT_EQ(twinPrompter.messages.size(), 1u);
  EXPECT_EQ(twinPrompter.messages[0].kind, platform::MessageKind::Error);

  EXPECT_TRUE(twinPrompter.fileRequests.empty());
  EXPECT_TRUE(twinPrompter.dialogsShown.empty());
}

// Records each row range a hex view reports as changed, in order, so a test can see exactly which
// rows were redrawn.
class RowRecorder final : public WindowModelListener {
 public:
  void OnHexViewRowsChanged(HexViewId view, std::size_t first, std::size_t last) override {
    changes.push_back({view, first, last});
  }
  struct Change {
    HexViewId view;
    std::size_t first, last;
    friend bool operator==(const Change&, const Change&) = default;
  };
  std::vector<Change> changes;
};

// Addresses map to rows by dividing by 16: 0x3F0..0x3F3 gives row 0x3F, and 0x3FE..0x401 spans
// rows 0x3F..0x40. A first address above the last reports nothing.
TEST_F(ImageCommandsTest, UpdatingMainViewRowsRedrawsOnlyTheRowsHoldingTheAddresses) {
  SelectPart(kRH850);
  Run(ControlId::SpdBtnOpen, File("fw.hex", {IntelRecord(0x0000, 0, {0})}));
  RowRecorder recorder;
  // Added after the load, so the load's own redraws are not recorded; removed before `recorder`
  // goes out of scope.
  station->Window().AddListener(&recorder);
  Writable().Workspace().UpdateMainViewRows(0x3F0, 0x3F3);
  Writable().Workspace().UpdateMainViewRows(0x3FE, 0x401);
  Writable().Workspace().UpdateMainViewRows(0x20, 0x10);
  station->Window().RemoveListener(&recorder);
  EXPECT_EQ(recorder.changes,
            (std::vector<RowRecorder::Change>{{HexViewId::Main, 0x3F, 0x3F}, {HexViewId::Main, 0x3F, 0x40}}));
}

TEST_F(ImageCommandsTest, SavingDoesNothingBeforeAnObjectIsLoaded) {
  SelectPart(kRH850);
  // Data in an image alone does not permit a save; the commands wait for a loaded object file.
  Writable().Images().DataFlashImage[0] = 0x12;  // e.g. read from a chip
  for (ControlId command : {ControlId::SaveFile1, ControlId::SaveDataFlashtoFile1, ControlId::SavBootFlash1}) {
    Run(command, (workDir.path() / "out.bin").string());
  }
  EXPECT_TRUE(prompter.fileRequests.empty());
  EXPECT_FALSE(std::filesystem::exists(workDir.path() / "out.bin"));
}

// The written file is read back through the readers into fresh blank images, which shows the save
// covers the whole area at its real addresses.
TEST_F(ImageCommandsTest, SavesWriteTheWholeAreaAtItsAddressesInTheChosenFormat) {
  SelectPart(kRH850);
  Run(ControlId::SpdBtnOpen, File("fw.hex", {IntelRecord(0x0000, 0, {0x11})}));
  Writable().Images().DataFlashImage[0xFFFF] = 0x5D;
  Writable().Images().ExtFlashImage[0x7FFF] = 0x5E;
  struct Case {
    ControlId command;
    const char* name;
    int format;
    std::uint32_t first, last, sum;
  };
  // Sums: every byte of the area written, all 0xFF but one.
  const Case cases[] = {{ControlId::SaveDataFlashtoFile1, "data.hex", 2, 0xFF200000, 0xFF20FFFF, 0xFFFF * 0xFF + 0x5D},
                        {ControlId::SaveDataFlash1, "data.mot", 3, 0xFF200000, 0xFF20FFFF, 0xFFFF * 0xFF + 0x5D},
                        {ControlId::SavBootFlash1, "ext.hex", 2, 0x01000000, 0x01007FFF, 0x7FFF * 0xFF + 0x5E},
                        {ControlId::SaveFile1, "main.mot", 3, 0, 0x3FFFF, 0x3FFFF * 0xFF + 0x11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path out = workDir.path() / c.name;
    prompter.Choose(out.string(), c.format);
    station->Activate(c.command);
    // Sized and ranged like kRH850's areas, so any address the save writes lands in the sink.
    std::vector<std::uint8_t> main(0x40000, 0xFF), data(0x10000, 0xFF), ext(0x8000, 0xFF);
    image::RecordSink sink(
        {.main = {0, 0x3FFFF, true}, .data = {0xFF200000, 0xFF20FFFF, true}, .ext = {0x01000000, 0x01007FFF, true}}, 0,
        main, data, ext);
    const auto reader = c.format == 2 ? image::ReadHexFile : image::ReadSRecordFile;
    int badLines = 0;
    // The callback counts bad lines and returns true to go on, so any bad line is counted rather
    // than stopping the read.
    EXPECT_FALSE(reader(out, sink, [&](int, int) { return ++badLines, true; }));
    EXPECT_EQ(badLines, 0);
    EXPECT_EQ(sink.start, c.first);
    EXPECT_EQ(sink.end, c.last);
    // For data: 0xFFFF bytes of 0xFF plus 0x5D, which is all 0x10000 bytes of the area.
    EXPECT_EQ(sink.sum, c.sum);
  }
  // Binary saves hold exactly one byte per area byte, with no address information.
  for (const auto& [name, size] : {std::pair{"ext", 0x8000}, {"data", 0x10000}, {"main", 0x40000}}) {
    SCOPED_TRACE(name);
    const std::filesystem::path out = workDir.path() / (std::string(name) + "-raw");
    prompter.Choose(out.string(), 1);
    station->Activate(std::string(name) == "ext"    ? ControlId::SavBootFlash1
                      : std::string(name) == "data" ? ControlId::SaveDataFlashtoFile1
                                                    : ControlId::SaveFile1);
    const std::filesystem::path written = out.string() + ".bin";  // the format's extension was added
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(std::filesystem::file_size(written), static_cast<std::uintmax_t>(size));
  }
  // The dialog shows entry 1 first, then the operator's last choice.
  EXPECT_EQ(prompter.fileRequests.at(1).filterIndex, 1);
  EXPECT_EQ(prompter.fileRequests.at(2).filterIndex, 2);
  EXPECT_EQ(prompter.fileRequests.at(3).filterIndex, 3);
}

// The folder does not exist, so writing fails and the command shows one error box.
TEST_F(ImageCommandsTest, AFailedSaveIsReported) {
  SelectPart(kRA);
  Run(ControlId::SpdBtnOpen, File("fw.hex", {IntelRecord(0x0000, 0, {0x11})}));
  prompter.Choose((workDir.path() / "no-such-folder" / "out.hex").string(), 2);
  station->Activate(ControlId::SaveFile1);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].kind, platform::MessageKind::Error);
}

}  // namespace
}  // namespace tamselgp::app
