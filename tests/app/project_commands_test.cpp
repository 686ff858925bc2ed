// The project commands on a station with test doubles: a 2 MiB chip saved and opened again, damaged and
// hostile files that must leave the station as it was, the order of the open flow and the save guards.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <tuple>

#include "chip/chip_config_block.h"
#include "chip/chip_table.h"
#include "image/project_file.h"
#include "link/download_requests.h"
#include "link/project_check.h"
#include "link/project_config.h"
#include "link_fixture.h"
#include "support/cli_run.h"
#include "support/station_fixture.h"

namespace tamselgp::app {
using window::ControlId;
using window::ControlState;
using window::WindowModel;
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kPart = "R7F7010063xxx";   // RH850/F1L: 2048 KiB main, 32 KiB data, 32 KiB ext
constexpr const char* kOther = "R7F701401xxxx";  // RH850/D1X: 256 KiB main
constexpr const char* kStamp = "> 2026/12/13 18:37:04 ";
constexpr const char* kCorrupted = "Project File Data Has Been Corrupted!";
constexpr std::size_t kMainBytes = 2048 * 1024;
constexpr std::size_t kDataTagAt = 4462 + 1 + kMainBytes + 2048;  // after the main run: one key per KiB
constexpr std::size_t kSumAt = kDataTagAt + 3 + 2 + 1 + 32;
constexpr std::size_t kChipNameAt = 24;
constexpr std::size_t kConfigAt = 2407;  // block byte j is stored at kConfigAt + j (after the tag and key)
constexpr std::uint8_t kNameMask = 0xF7;

constexpr ControlId kSettingsControls[] = {
    ControlId::RadioGroupRST, ControlId::CheckBoxPwrOff,  ControlId::RadioGroupVol,  ControlId::RadioGroupPIF,
    ControlId::ChkBoxCrcEN,   ControlId::ChkBoxEePg,      ControlId::ChkBoxEpEr,     ControlId::ChkBoxErsExF,
    ControlId::ChkBoxPrgExF,  ControlId::SpinEditPwrOn,   ControlId::SpinEditPwrOff, ControlId::ComboBoxClk,
    ControlId::ComboBoxCPU,   ControlId::CheckBoxAutoDet, ControlId::SpinEditInsert, ControlId::SpinEditRemove,
    ControlId::SNEdit,        ControlId::AddrEdit,        ControlId::SpinEditNum,    ControlId::CheckBoxSN,
    ControlId::CheckBoxCtrl,  ControlId::CheckBoxOnlineSN};

using Fields = std::vector<std::uint64_t>;

Fields ChipFields(const chip::ChipDescriptor& c) {
  return {c.FamilyCode,   c.SeriesCode,     c.ChipIndex,      c.MainFlashKB,    c.DataFlashKB,    c.ChipWordA,
          c.ChipWordB,    c.DataFlashStart, c.DataFlashEnd,   c.MainFlashStart, c.MainFlashEnd,   c.ExtFlashStart,
          c.ExtFlashEnd,  c.ExtFlashUnits,  c.MainFlashParam, c.DataFlashParam, c.ExtFlashParam,  c.PresetByteA,
          c.PresetByteB,  c.PresetWord,     c.GroupCode,      c.SpareByte,      c.ProtectionByte, c.OptionWordCount,
          c.IdCodeLength, c.MainImageBase,  c.BinLoadOffset,  c.Fixed3V};
}

Fields SettingFields(const model::ProgramSettings& s) {
  return {s.PowerFlags,   s.InterfaceFlags, s.AreaFlags,      s.AreaSummary,     s.PowerOnSettle,   s.PowerOffSettle,
          s.ClockIndex,   s.CpuClockIndex,  s.AutoDetectMode, s.ChipInsertTicks, s.ChipRemoveTicks, s.SerialFlags,
          s.SerialLength, s.SerialStep,     s.SerialNumber,   s.SerialAddress,   s.OnlineSerial,    s.QuantityLimit};
}

Fields SumFields(const image::ImageSums& s, const chip::ChipConfigBlock& config) {
  return {s.MainVerifySum, s.MainBinarySum,       s.MainMakerSum,        s.DataVerifySum,
          s.DataBinarySum, s.DataMakerSum,        s.ExtVerifySum,        s.ExtBinarySum,
          s.ExtMakerSum,   config.ConfigMakerSum, config.ConfigBinarySum};
}

using ControlFields = std::tuple<std::string, bool, int, int, bool>;
std::vector<ControlFields> SettingsControls(const WindowModel& w) {
  std::vector<ControlFields> states;
  for (ControlId id : kSettingsControls) {
    const ControlState& c = w.Control(id);
    states.emplace_back(c.text, c.checked, c.index, c.value, c.enabled);
  }
  return states;
}

/// Everything of the station a project can change.
struct Snapshot {
  std::string chipName;
  std::string fileName;
  bool objectLoaded;
  std::uint8_t projectFlags;
  Fields chip;
  Fields settings;
  Fields sums;
  std::array<std::uint8_t, chip::kConfigBlockSize> config;
  image::ImageBytes main;
  image::ImageBytes data;
  std::vector<ControlFields> controls;
  std::string chipShown;
};

Snapshot Take(const window::StationWindow& w) {
  const Station& s = w.Core();
  return {s.Chip().SelectedChipName,
          s.State().ObjectFileName,
          s.State().ObjectLoaded,
          s.State().ProjectFlags,
          ChipFields(s.Chip()),
          SettingFields(s.Settings()),
          SumFields(s.Sums(), s.Config()),
          s.Config().Bytes,
          s.Images().MainFlashImage,
          s.Images().DataFlashImage,
          SettingsControls(w.Window()),
          w.Window().Text(ControlId::MCUNameEdit)};
}

void ExpectSame(const Snapshot& was, const Snapshot& is) {
  EXPECT_EQ(is.chipName, was.chipName);
  EXPECT_EQ(is.fileName, was.fileName);
  EXPECT_EQ(is.objectLoaded, was.objectLoaded);
  EXPECT_EQ(is.projectFlags, was.projectFlags);
  EXPECT_EQ(is.chip, was.chip);
  EXPECT_EQ(is.settings, was.settings);
  EXPECT_EQ(is.sums, was.sums);
  EXPECT_TRUE(is.config == was.config);
  EXPECT_TRUE(is.main == was.main) << "the main image changed";
  EXPECT_TRUE(is.data == was.data) << "the data image changed";
  EXPECT_EQ(is.controls, was.controls);
  EXPECT_EQ(is.chipShown, was.chipShown);
}

Bytes FileBytes(const std::filesystem::path& path) {
  const std::string text = testing::ReadFile(path);
  return Bytes(text.begin(), text.end());
}

void PutU32(Bytes& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

/// The masked chip name of the header, of the same length as the one there.
void PutChipName(Bytes& file, std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) file[kChipNameAt + i] = static_cast<std::uint8_t>(name[i]) ^ kNameMask;
}

/// Changes block byte j (stored as byte ^ pad ^ key, so flipping stored bits flips the same bits).
void FlipConfig(Bytes& file, std::size_t j, std::uint8_t bits) {
  file[kConfigAt + j] ^= bits;
}

/// Stores the byte sum of everything before the sum field: a file made to pass the sum.
void Resum(Bytes& file) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < kSumAt; ++i) sum += file[i];
  PutU32(file, kSumAt, sum);
}

class ProjectCommandsTest : public testing::StationFixture {
 protected:
  ProjectCommandsTest() {
    std::mt19937 engine(11);
    random.values.resize(997);  // a prime length: two saves never draw the same bytes
    for (auto& v : random.values) v = engine();
    Start();
    prompter.messages.clear();  // the start-up box about the missing firmware file
  }

  /// A 2 MiB chip with every byte of its areas, its names, settings, configuration and sums set.
  void MakeProjectState() {
    SelectPart(kPart);
    window::StationWindow& s = *station;
    StationTestAccess state = Writable();
    for (std::size_t i = 0; i < kMainBytes; ++i) {
      state.Images().MainFlashImage[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    }
    // Only the first DataFlashKB bytes of the data image travel (bytes, not KiB).
    for (std::size_t i = 0; i < state.Chip().DataFlashKB; ++i)
      state.Images().DataFlashImage[i] = static_cast<std::uint8_t>(0xA0 + i);
    state.State().ObjectLoaded = true;
    state.State().ObjectFileName = "app-v1.hex";
    state.Chip().ProtectionByte = 0x7F;  // the chip's default is 0xFF
    state.Settings().InterfaceFlags |= 0x20;
    state.Settings().AreaFlags |= 0x20;
    for (std::size_t i = 0; i < chip::kConfigBlockSize; ++i) state.Config().Bytes[i] = static_cast<std::uint8_t>(i * 5);
    chip::RecomputeConfigSums(state.Config());
    WindowModel& w = s.Window();
    w.SetChecked(ControlId::ChkBoxCrcEN, false);
    state.Workspace().RefreshImageViews();  // the sums, and the area boxes by what the images hold
    w.SetItemIndex(ControlId::RadioGroupRST, 0);
    w.SetChecked(ControlId::CheckBoxPwrOff, false);
    w.SetItemIndex(ControlId::RadioGroupVol, 0);
    w.SetItemIndex(ControlId::RadioGroupPIF, 2);
    w.SetChecked(ControlId::ChkBoxEpEr, false);
    w.SetChecked(ControlId::ChkBoxPrgExF, true);
    w.SetValue(ControlId::SpinEditPwrOn, 250);
    w.SetValue(ControlId::SpinEditPwrOff, 1230);
    w.SetItemIndex(ControlId::ComboBoxClk, 5);
    w.SetItemIndex(ControlId::ComboBoxCPU, 3);
    w.SetChecked(ControlId::CheckBoxAutoDet, true);
    w.SetValue(ControlId::SpinEditInsert, 600);
    w.SetValue(ControlId::SpinEditRemove, 1500);
    w.SetChecked(ControlId::CheckBoxSN, true);
    s.CheckBoxSNClick();
    w.SetText(ControlId::SNEdit, "0x12345678");
    w.SetText(ControlId::AddrEdit, "0x00001000");
    w.SetText(ControlId::GainEdit, "9999");  // a step of 0x270F, typed in decimal
    w.SetChecked(ControlId::CheckBoxCtrl, true);
    s.CheckBoxCtrlClick();
    w.SetValue(ControlId::SpinEditNum, 1230);
  }

  std::filesystem::path Save(const std::string& name) {
    const auto path = workDir.path() / name;
    prompter.Choose(path.string(), 1);
    station->Activate(ControlId::SaveAsProjectFile1);
    return path;
  }

  /// Another chip, blank images and other settings: what an open has to replace.
  void ChangeState() {
    SelectPart(kOther);
    image::ClearImages(Writable().Images());
    WindowModel& w = station->Window();
    w.SetItemIndex(ControlId::ComboBoxClk, 1);
    w.SetValue(ControlId::SpinEditPwrOn, 100);
    w.SetText(ControlId::SNEdit, "0x00000001");
    w.SetChecked(ControlId::CheckBoxAutoDet, false);
    w.SetChecked(ControlId::CheckBoxSN, false);
    station->CheckBoxSNClick();
    w.SetChecked(ControlId::CheckBoxCtrl, false);
    station->CheckBoxCtrlClick();
    app::StationTestAccess(station->Core()).Workspace().RefreshImageViews();
    prompter.messages.clear();
  }

  void Open(const std::filesystem::path& path) {
    prompter.Choose(path.string(), 1);
    station->Activate(ControlId::SpdBtnOpnPrj);
  }

  std::vector<std::string> LinesSince(std::size_t from) const {
    const auto& lines = station->Core().Log().Lines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
  }
  std::size_t LineCount() const { return station->Core().Log().Lines().size(); }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : prompter.messages) texts.push_back(m.text);
    return texts;
  }
  std::filesystem::path WriteBytes(const std::string& name, const Bytes& bytes) {
    return workDir.Write(name, std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(ProjectCommandsTest, SavedTwoMiBProjectOpensWithEverythingRestored) {
  MakeProjectState();
  const auto path = Save("line1.PQX");
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Created Project File : " + path.string()});
  EXPECT_EQ(LinesSince(LineCount() - 1).front(), kStamp + std::string("Created Project File : ") + path.string());
  const platform::FileDialogRequest& dialog = prompter.fileRequests.back();
  EXPECT_EQ(dialog.title, "Save to TamselGPxx Project File");
  EXPECT_EQ(dialog.filters.front().description, "Tamselxx Project File(*.PQX)");
  const Snapshot saved = Take(*station);

  ChangeState();
  const std::size_t before = LineCount();
  Open(path);

  EXPECT_EQ(prompter.fileRequests.back().title, "Open TamselGPxx Project File");
  EXPECT_EQ(prompter.fileRequests.back().filters.front().description, "Tamselxx Project Files(*.PQX)");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Project File Open Success!"});
  const std::vector<std::string> lines = LinesSince(before);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], kStamp + std::string("Load Quorix Project file of \"") + path.string() + "\" at 2026/12/13");
  EXPECT_EQ(lines[1], kStamp + std::string("Project File Open Success!"));
  EXPECT_EQ(lines[2], kStamp + std::string("Chip of \"") + kPart + "\" is Selected!");  // the names differed
  ExpectSame(saved, Take(*station));
  EXPECT_EQ(station->Window().Text(ControlId::GainEdit), "0x270F");
  EXPECT_EQ(station->Window().Text(ControlId::ProductEdit), "app-v1.hex");
  EXPECT_EQ(station->Window().StatusText(2), "app-v1.hex");
  EXPECT_EQ(station->Core().State().FileEndAddress, 0x1FFFFFu);
  EXPECT_EQ(station->Core().State().ProjectModelName, "TamselGP8700");
  // The controls read back give the settings that were saved.
  ASSERT_TRUE(station->CollectSettings());
  EXPECT_EQ(SettingFields(station->Core().Settings()), saved.settings);
}

TEST_F(ProjectCommandsTest, NothingOfAnEarlierObjectRidesAlongIntoAnOpenedProject) {
  MakeProjectState();
  const auto path = Save("line1.PQX");
  // An earlier object with bytes where the project holds none: data flash past its first DataFlashKB
  // bytes, the ext flash, the main image past the chip's main flash.
  const std::size_t dataKB = station->Core().Chip().DataFlashKB;
  Writable().Images().DataFlashImage[dataKB + 5] = 0x11;
  Writable().Images().ExtFlashImage[7] = 0x22;
  Writable().Images().MainFlashImage[kMainBytes + 3] = 0x33;
  Open(path);
  ASSERT_TRUE(station->Core().State().ObjectLoaded);
  EXPECT_EQ(station->Core().Images().DataFlashImage[dataKB - 1], static_cast<std::uint8_t>(0xA0 + dataKB - 1));
  EXPECT_EQ(station->Core().Images().DataFlashImage[dataKB + 5], 0xFF);
  EXPECT_EQ(station->Core().Images().ExtFlashImage[7], 0xFF);
  EXPECT_EQ(station->Core().Images().MainFlashImage[kMainBytes + 3], 0xFF);
}

TEST_F(ProjectCommandsTest, TwoSavesOfOneStateDifferAsFilesAndReadAlike) {
  MakeProjectState();
  const Bytes first = FileBytes(Save("a.PQX"));
  const Bytes second = FileBytes(Save("b.PQX"));
  EXPECT_NE(first, second);
  const image::ProjectRead a = image::ParseProject(first);
  const image::ProjectRead b = image::ParseProject(second);
  ASSERT_TRUE(a.content && b.content);
  EXPECT_TRUE(a.content->Main == b.content->Main);
  EXPECT_EQ(a.content->Data, b.content->Data);
  EXPECT_EQ(a.content->Header.ChipName, b.content->Header.ChipName);
  EXPECT_EQ(a.content->Header.Sums.MainVerifySum, b.content->Header.Sums.MainVerifySum);
  // The configuration blocks carry random bytes of their own; what the apply step takes is the same.
  chip::ChipDescriptor chipA, chipB;
  chip::ChipConfigBlock configA, configB;
  model::ProgramSettings settingsA, settingsB;
  image::ImageSums sumsA, sumsB;
  std::uint8_t optionA = 0, optionB = 0;
  link::ApplyProjectConfig(a.content->Config, {chipA, configA, settingsA, sumsA, optionA});
  link::ApplyProjectConfig(b.content->Config, {chipB, configB, settingsB, sumsB, optionB});
  EXPECT_EQ(ChipFields(chipA), ChipFields(chipB));
  EXPECT_EQ(SettingFields(settingsA), SettingFields(settingsB));
  EXPECT_EQ(SumFields(sumsA, configA), SumFields(sumsB, configB));
  EXPECT_TRUE(configA.Bytes == configB.Bytes);
}

// Damage anywhere from the model code through the sum: the open is refused and the station keeps its
// chip, images, settings and controls (the reader stages the whole project before anything is taken).
TEST_F(ProjectCommandsTest, DamagedProjectLeavesTheStationAsItWas) {
  MakeProjectState();
  const Bytes sound = FileBytes(Save("sound.PQX"));
  ASSERT_EQ(sound.size(), kSumAt + 4 + 256);
  ChangeState();
  Writable().Images().MainFlashImage[0x100] = 0x42;  // something of the station's own, not blank
  const Snapshot before = Take(*station);

  struct Case {
    const char* name;
    std::size_t at;
  };
  const std::vector<Case> cases = {
      {"model code", 7},
      {"chip name", 24},
      {"file name", 44},
      {"quantity", 156},
      {"series code", 163},
      {"main size", 259},
      {"data KiB", 262},
      {"ext units", 264},
      {"main start", 280},
      {"flags", 304},
      {"main maker sum", 310},
      {"main verify sum", 338},
      {"pad", 454},
      {"configuration tag", 2403},
      {"configuration key", 2406},
      {"configuration byte", 2906},
      {"main tag", 4455},
      {"start index", 4458},
      {"main key", 4462},
      {"main byte of the last KiB", 4463 + 2047 * 1025 + 1000},
      {"key after the last KiB", 4462 + 2048 * 1025},
      {"data tag", kDataTagAt},
      {"data count", kDataTagAt + 3},
      {"data byte", kDataTagAt + 6},
      {"sum", kSumAt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = sound;
    file[c.at] ^= 0x01;
    prompter.messages.clear();
    const std::size_t lines = LineCount();
    EXPECT_FALSE(station->Core().OpenProject(WriteBytes("damaged.PQX", file).string()));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCorrupted});
    EXPECT_EQ(LinesSince(lines).at(1), kStamp + std::string(kCorrupted));
    ExpectSame(before, Take(*station));
  }
  // The trailing filler is not read.
  Bytes filler = sound;
  filler[kSumAt + 4 + 100] ^= 0x01;
  EXPECT_TRUE(station->Core().OpenProject(WriteBytes("filler.PQX", filler).string()));
}

TEST_F(ProjectCommandsTest, NotAProjectShortAndHostileFilesChangeNothing) {
  MakeProjectState();
  const Bytes sound = FileBytes(Save("sound.PQX"));
  ChangeState();
  const Snapshot before = Take(*station);

  struct Case {
    const char* name;
    Bytes file;
    const char* message;
    const char* reason;  // in the pane line after the message
  };
  std::vector<Case> cases;
  Bytes magic = sound;
  magic[0] = 'q';
  cases.push_back({"wrong magic", magic, "Not Valid Quorix Project File!", "Quorix"});
  for (std::size_t length : {std::size_t{0}, std::size_t{200}, std::size_t{5000}, std::size_t{1'000'000}, kSumAt + 2}) {
    cases.push_back({"short", Bytes(sound.begin(), sound.begin() + length),
                     length == 0 ? "Not Valid Quorix Project File!" : kCorrupted, ""});
  }
  Bytes hugeMain = sound;
  PutU32(hugeMain, 258, 0xFFFFFFFF);
  Resum(hugeMain);
  cases.push_back({"main size 4 GiB", hugeMain, kCorrupted, "larger than the 8388608-byte image"});
  Bytes hugeData = sound;
  hugeData[262] = 0xFF;
  hugeData[263] = 0xFF;
  Resum(hugeData);
  cases.push_back({"data 65535 KiB", hugeData, kCorrupted, "larger than the 262144-byte image"});
  Bytes farIndex = sound;
  PutU32(farIndex, 4458, 0x00700000);  // 7 MiB + 2 MiB runs past the 8 MiB image
  Resum(farIndex);
  cases.push_back({"start index", farIndex, kCorrupted, "runs past the 8388608-byte main image"});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.file.size()));
    prompter.messages.clear();
    const std::size_t lines = LineCount();
    EXPECT_FALSE(station->Core().OpenProject(WriteBytes("bad.PQX", c.file).string()));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    const std::vector<std::string> added = LinesSince(lines);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[1], kStamp + std::string(c.message));
    EXPECT_NE(added[2].find(c.reason), std::string::npos) << added[2];
    ExpectSame(before, Take(*station));
  }
}

// Files that pass the sum but hold what no station saves: a part that is not in the chip table, areas
// moved off the chip, sums that do not describe the image. Each is refused as a damaged file is, with its
// reason, and the station keeps its chip, images, file name, settings and sums.
TEST_F(ProjectCommandsTest, AbsurdContentThatPassesTheSumIsRefusedAndChangesNothing) {
  MakeProjectState();
  const Bytes sound = FileBytes(Save("sound.PQX"));
  ChangeState();
  Writable().Images().MainFlashImage[0x100] = 0x42;
  const Snapshot before = Take(*station);
  const std::string productBefore = station->Window().Text(ControlId::ProductEdit);
  const std::string fileLineBefore = station->Window().StatusText(2);

  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    const char* reason;  // in the pane line after the message
  };
  const std::vector<Case> cases = {
      {"part not in the table", [](Bytes& f) { PutChipName(f, "R7F7010063xxy"); },
       "the chip \"R7F7010063xxy\" with series code 0x02 and chip index 4 is not in the chip table"},
      {"series code of another series", [](Bytes& f) { f[163] = 0x04; }, "is not in the chip table"},
      {"chip index of another part", [](Bytes& f) { f[164] = 5; }, "is not in the chip table"},
      {"chip index past the series", [](Bytes& f) { f[164] = 200; }, "is not in the chip table"},
      {"block names another chip", [](Bytes& f) { FlipConfig(f, 7, 0x01); },
       "the configuration block names series code 0x02 and chip index 5, the header 0x02 and 4"},
      // A 256 KiB part of the same series, named the same way in header and block.
      {"main area of another size",
       [](Bytes& f) {
         PutChipName(f, "R7F7010083xxx");
         f[164] = 8;
         FlipConfig(f, 7, 4 ^ 8);
       },
       "the main area of 2097152 bytes is not the chip's 262144 bytes"},
      {"data area of another size", [](Bytes& f) { f[262] = 64; },
       "the data area of 65536 bytes is not the chip's 32768 bytes"},
      {"ext area of another size", [](Bytes& f) { f[264] = 64; },
       "the extended area of 16384 bytes is not the chip's 32768 bytes"},
      {"main window moved", [](Bytes& f) { PutU32(f, 280, 0x00010000); },
       "the main window starts at 0x00010000, the chip's at 0x00000000"},
      {"data window moved", [](Bytes& f) { PutU32(f, 284, 0xFF300000); }, "the data window starts at 0xFF300000"},
      {"ext window moved", [](Bytes& f) { PutU32(f, 288, 0x02000000); }, "the extended window starts at 0x02000000"},
      // The run still fits the 8 MiB image, so only the chip shows the data would miss it.
      {"main start index 16", [](Bytes& f) { PutU32(f, 4458, 16); },
       "the main data from image index 0x00000010 lie outside the chip's main flash, image indexes "
       "0x00000000-0x001FFFFF"},
      {"main start index 1 MiB", [](Bytes& f) { PutU32(f, 4458, 0x00100000); }, "lie outside the chip's main flash"},
      {"block main flash parameter", [](Bytes& f) { FlipConfig(f, 20, 0x01); },
       "the configuration block's main flash parameter is 2049, the chip's 2048"},
      {"block data flash parameter", [](Bytes& f) { FlipConfig(f, 28, 0x80); }, "data flash parameter"},
      {"block ext flash parameter", [](Bytes& f) { FlipConfig(f, 30, 0x01); }, "extended flash parameter"},
      {"main maker sum of the header", [](Bytes& f) { f[310] ^= 0x01; }, "the main maker sum of the header 0x"},
      {"main binary sum of the header", [](Bytes& f) { f[306] ^= 0x01; }, "the main binary sum of the header 0x"},
      {"main verify sum of the header", [](Bytes& f) { f[338] ^= 0x01; }, "is neither the main area's CRC-32, 0x"},
      {"main binary sum of the block", [](Bytes& f) { FlipConfig(f, 38, 0x01); },
       "the main binary sum of the configuration block 0x"},
      {"main verify sum of the block", [](Bytes& f) { FlipConfig(f, 68, 0x01); },
       "the main verify sum of the configuration block 0x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = sound;
    c.change(file);
    Resum(file);
    prompter.messages.clear();
    const std::size_t lines = LineCount();
    EXPECT_FALSE(station->Core().OpenProject(WriteBytes("absurd.PQX", file).string()));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCorrupted});
    const std::vector<std::string> added = LinesSince(lines);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[1], kStamp + std::string(kCorrupted));
    EXPECT_NE(added[2].find(c.reason), std::string::npos) << added[2];
    ExpectSame(before, Take(*station));
    EXPECT_EQ(station->Window().Text(ControlId::ProductEdit), productBefore);
    EXPECT_EQ(station->Window().StatusText(2), fileLineBefore);
  }
}

// A data section longer than the chip's data flash cannot come from the writer (it stores DataFlashKB
// bytes, and a data area of another size is refused first); the content check refuses it all the same.
TEST_F(ProjectCommandsTest, DataSectionPastTheChipsDataFlashIsOutsideTheChip) {
  MakeProjectState();
  image::ProjectRead read = image::ParseProject(FileBytes(Save("sound.PQX")));
  ASSERT_TRUE(read.content);
  EXPECT_FALSE(link::CheckProjectContent(*read.content));
  read.content->Data.resize(32 * 1024 + 1, 0xFF);
  const std::optional<link::ProjectFault> fault = link::CheckProjectContent(*read.content);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->result, image::kProjectAreaOutside);
  EXPECT_EQ(fault->detail, "the data section's 32769 bytes run past the chip's 32768-byte data flash");
}

// The verify sum is the CRC-32 or the 32-bit sum, as the CRC box was at the last refresh, which need
// not be what the box says when the project is saved: either opens.
TEST_F(ProjectCommandsTest, VerifySumOfEitherChoiceOpens) {
  for (const bool crc : {true, false}) {
    SCOPED_TRACE(crc);
    MakeProjectState();
    station->Window().SetChecked(ControlId::ChkBoxCrcEN, crc);
    app::StationTestAccess(station->Core()).Workspace().RefreshImageViews();
    station->Window().SetChecked(ControlId::ChkBoxCrcEN, !crc);  // toggled after: nothing recomputed
    const auto path = Save("either.PQX");
    ChangeState();
    EXPECT_TRUE(station->Core().OpenProject(path.string()));
    EXPECT_EQ(station->Core().Chip().SelectedChipName, kPart);
  }
}

// One part of every series, blank, saved and opened: the content check refuses nothing a station saves.
TEST_F(ProjectCommandsTest, ProjectOfEverySeriesOpens) {
  for (const chip::ChipSeries& series : chip::ChipTable()) {
    const std::string part(series.parts.back());
    SCOPED_TRACE(part);
    SelectPart(part);
    image::ClearImages(Writable().Images());
    Writable().Images().MainFlashImage[1] = 0x5A;
    Writable().State().ObjectLoaded = true;
    app::StationTestAccess(station->Core()).Workspace().RefreshImageViews();
    const auto path = Save("series.PQX");
    SelectPart(kOther);
    prompter.messages.clear();
    EXPECT_TRUE(station->Core().OpenProject(path.string())) << (BoxTexts().empty() ? "" : BoxTexts().front());
    EXPECT_EQ(station->Core().Chip().SelectedChipName, part);
    EXPECT_EQ(station->Core().Images().MainFlashImage[1], 0x5A);
  }
}

// A project keeps the first DataFlashKB bytes of the data flash. Bytes after them are left out with a
// warning line before the "Created" line; the file is written all the same and opens without them.
TEST_F(ProjectCommandsTest, DataFlashBytesPastWhatAProjectStoresAreLeftOutWithAWarning) {
  MakeProjectState();
  const std::size_t stored = station->Core().Chip().DataFlashKB;  // 32 bytes of the 32 KiB
  Writable().Images().DataFlashImage[stored] = 0x00;
  Writable().Images().DataFlashImage[32 * 1024 - 1] = 0x01;
  Writable().Images().DataFlashImage[32 * 1024] = 0x02;  // past the chip's data flash: not the project's concern
  const std::size_t before = LineCount();
  const auto path = Save("lossy.PQX");
  ASSERT_TRUE(std::filesystem::is_regular_file(path));
  const std::vector<std::string> lines = LinesSince(before);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kStamp + std::string("Warning: a project stores only the first 32 bytes of the data flash; 2 "
                                           "bytes after them are not blank and are left out."));
  EXPECT_EQ(lines[1], kStamp + std::string("Created Project File : ") + path.string());
  EXPECT_EQ(station->Core().ProjectDataLeftOutText(), lines[0].substr(std::string(kStamp).size()));
  ASSERT_TRUE(station->Core().OpenProject(path.string()));
  EXPECT_EQ(station->Core().Images().DataFlashImage[stored - 1], static_cast<std::uint8_t>(0xA0 + stored - 1));
  EXPECT_EQ(station->Core().Images().DataFlashImage[stored], 0xFF);
  // Nothing past the stored bytes now: no warning.
  EXPECT_EQ(station->Core().ProjectDataLeftOutText(), "");
  const std::size_t again = LineCount();
  Save("whole.PQX");
  EXPECT_EQ(LinesSince(again).size(), 1u);
}

TEST_F(ProjectCommandsTest, SameChipNameRunsNoChipChange) {
  MakeProjectState();
  const auto path = Save("same.PQX");
  Writable().Config().Bytes.fill(0x11);
  Writable().State().ObjectLoaded = false;
  const std::size_t before = LineCount();
  Open(path);
  const std::vector<std::string> lines = LinesSince(before);
  for (const std::string& line : lines) EXPECT_EQ(line.find("is Selected!"), std::string::npos) << line;
  EXPECT_TRUE(station->Core().State().ObjectLoaded);
  EXPECT_EQ(station->Core().Config().Bytes[1], 5);  // the project's block, not the blank one a chip change leaves
}

TEST_F(ProjectCommandsTest, OnlineSerialNumberingComesFromTheProjectFlags) {
  MakeProjectState();
  struct Case {
    std::uint8_t flags;
    bool onlineBox;  // "允许联机序列号" in the window when opening
    bool online;
  };
  for (const Case c : {Case{0x08, false, true}, Case{0xF7, true, false}, Case{0x00, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    Writable().State().ProjectFlags = c.flags;  // a saved project carries the flags of the last opened one
    const auto path = Save("flags.PQX");
    Writable().State().ProjectFlags = 0;
    station->Window().SetChecked(ControlId::CheckBoxOnlineSN, c.onlineBox);
    Writable().Settings().OnlineSerial = !c.online;
    ASSERT_TRUE(station->Core().OpenProject(path.string()));
    EXPECT_EQ(station->Core().Settings().OnlineSerial, c.online);
    EXPECT_EQ(station->Core().State().ProjectFlags, c.flags);
    EXPECT_EQ(station->Window().Checked(ControlId::CheckBoxOnlineSN), c.onlineBox);  // not set by the open
  }
}

TEST_F(ProjectCommandsTest, SaveGuardsInOrderThenTheDialogAndTheExtension) {
  station->Activate(ControlId::SaveAsProjectFile1);
  SelectPart(kPart);
  station->Activate(ControlId::SaveAsProjectFile1);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"未选择并确认芯片型号！", "未加载目标文件！"}));
  EXPECT_TRUE(prompter.fileRequests.empty());

  prompter.messages.clear();
  Writable().State().ObjectLoaded = true;
  station->Activate(ControlId::SaveAsProjectFile1);  // cancelled
  EXPECT_EQ(prompter.fileRequests.size(), 1u);
  EXPECT_TRUE(prompter.messages.empty());

  prompter.Choose((workDir.path() / "noext").string(), 1);
  station->Activate(ControlId::SaveAsProjectFile1);
  EXPECT_TRUE(std::filesystem::is_regular_file(workDir.path() / "noext.PQX"));
}

TEST_F(ProjectCommandsTest, FilesThatCannotBeCreatedOrOpenedShowTheSystemsText) {
  MakeProjectState();
  prompter.messages.clear();
  const std::size_t lines = LineCount();
  EXPECT_FALSE(station->Core().SaveProject((workDir.path() / "none" / "p.PQX").string()));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(prompter.messages[0].text.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(LineCount(), lines);

  // A missing file: the load line alone. A folder: the system's text in a box, and in command-line mode
  // also in the pane, where the reader's own message goes without a box.
  prompter.messages.clear();
  EXPECT_FALSE(station->Core().OpenProject((workDir.path() / "missing.PQX").string()));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_EQ(LineCount(), lines + 1);
  EXPECT_FALSE(station->Core().OpenProject(workDir.path().string()));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(prompter.messages[0].text.find("Is a directory"), std::string::npos);
  EXPECT_EQ(LineCount(), lines + 2);

  Writable().State().CommandLineMode = true;
  prompter.messages.clear();
  EXPECT_FALSE(station->Core().OpenProject(workDir.path().string()));
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(LinesSince(LineCount() - 1).front().find("Is a directory"), std::string::npos);
  const auto path = Save("cl.PQX");
  prompter.messages.clear();
  const std::size_t beforeOpen = LineCount();
  EXPECT_TRUE(station->Core().OpenProject(path.string()));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_EQ(LinesSince(beforeOpen).at(1), kStamp + std::string("Project File Open Success!"));
}

// The configuration block a project stores is the one a download sends to unit 0 at that moment.
class ProjectDownloadTest : public testing::LinkFixture {};

TEST_F(ProjectDownloadTest, StoredBlockIsTheDownloadConfigurationOfUnitZero) {
  StartIdentified(1);  // the random source gives the same bytes every time
  SelectPart(kPart);
  Writable().State().ObjectLoaded = true;
  Writable().State().ObjectFileName = "unit0.hex";
  Writable().State().MainFileSum = 0x00012345;
  Writable().Images().MainFlashImage[3] = 0x33;
  app::StationTestAccess(station->Core()).Workspace().RefreshImageViews();
  ports[0].writes.clear();
  station->Activate(ControlId::SpdBtnDownLoad);
  ASSERT_FALSE(ports[0].writes.empty());
  Bytes in = ports[0].writes.front();
  std::size_t inLength = in.size();
  Bytes request(in.size());
  std::size_t length = 0;
  ASSERT_EQ(link::DecodeFrame(in, inLength, request, length), 0);
  ASSERT_EQ(request[0], link::kCmdDownloadConfig);
  link::ScrambleDownloadConfig(request, static_cast<std::uint16_t>(request[1] | request[2] << 8));

  const auto path = workDir.path() / "unit0.PQX";
  prompter.Choose(path.string(), 1);
  station->Activate(ControlId::SaveAsProjectFile1);
  const Bytes file = FileBytes(path);
  const image::ProjectRead read = image::ParseProject(file);
  ASSERT_TRUE(read.content);
  EXPECT_TRUE(
      std::equal(read.content->Config.begin(), read.content->Config.end(), request.begin() + link::kScrambledFirst));
}

}  // namespace
}  // namespace tamselgp::app
