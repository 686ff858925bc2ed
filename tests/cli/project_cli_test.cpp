// tamselgp-cli project info and project make through the real binary: projects the station saved, projects
// the tool made (scrambled anew each time), the example project, and files that pass the sum with content
// no station saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <optional>
#include <utility>

#include "image/project_file.h"
#include "support/cli_run.h"
#include "support/record_text.h"
#include "support/station_fixture.h"

namespace tamselgp::app {
using window::ControlId;
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::ShellQuoted;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kMainRunAt = 4462;  // the key byte; data byte j follows at kMainRunAt + 1 + j + j / 1024

Bytes FileBytes(const std::filesystem::path& path) {
  const std::string text = testing::ReadFile(path);
  return Bytes(text.begin(), text.end());
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutU32(Bytes& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

/// Stores the byte sum of everything before the sum field (before the sum and the 256 filler bytes).
void Resum(Bytes& file) {
  const std::size_t at = file.size() - 4 - 256;
  PutU32(file, at, std::accumulate(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at), std::uint32_t{0}));
}

/// How many bytes of the main area the file stores exactly as they are (pad and key both 0 there).
std::size_t MainBytesInClear(const Bytes& file, const std::vector<std::uint8_t>& main) {
  std::size_t clear = 0;
  for (std::size_t j = 0; j < main.size(); ++j) clear += file.at(kMainRunAt + 1 + j + j / 1024) == main[j];
  return clear;
}

class ProjectCliTest : public testing::StationFixture {
 protected:
  ProjectCliTest() {
    Start();
    SelectPart("R7F7010063xxx");  // 2048 KiB main, 32 KiB data
    Writable().Images().MainFlashImage[0] = 0x12;
    Writable().State().ObjectLoaded = true;
    Writable().State().ObjectFileName = "line 4.hex";
    station->Window().SetText(ControlId::SNEdit, "0x00C0FFEE");
    station->Window().SetValue(ControlId::SpinEditPwrOn, 250);
    Writable().Workspace().RefreshImageViews();
    EXPECT_TRUE(station->CollectSettings());
    path = workDir.path() / "line 4.PQX";
    EXPECT_TRUE(station->Core().SaveProject(path.string()));
  }

  std::filesystem::path path;
};

TEST_F(ProjectCliTest, SoundProjectPrintsWhatOpeningItRestores) {
  const CliRun run = RunCli("project info " + ShellQuoted(path));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const std::string line : {
           "result: 0 Project File Open Success!\n",
           "model: 15 TamselGP8700\n",
           "chip: R7F7010063xxx\n",
           "object file: line 4.hex\n",
           "main: 2048 KiB from image index 0x00000000, window 0x00000000-0x001FFFFF\n",
           "data: 32 KiB, window 0xFF200000-0xFF207FFF, 32 bytes stored\n",
           "ext: 128 units of 256 bytes, window 0x01000000-0x01007FFF\n",
           "power-on settle: 250 ms\n",
           "serial number: 0x00C0FFEE\n",
       }) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
  const image::ImageSums& sums = station->Core().Sums();
  char text[80];
  std::snprintf(text, sizeof text, "main sums: binary 0x%04X, maker 0x%04X, verify 0x%08X\n", sums.MainBinarySum,
                sums.MainMakerSum, sums.MainVerifySum);
  EXPECT_NE(run.out.find(text), std::string::npos) << text << run.out;
}

TEST_F(ProjectCliTest, DamagedProjectFailsWithTheReadersMessage) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(5000);
  const char byte = static_cast<char>(file.get() ^ 0x01);  // a byte of the main run
  file.seekp(5000);
  file.put(byte);
  file.close();
  const CliRun run = RunCli("project info " + ShellQuoted(path));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Project File Data Has Been Corrupted! (result 16: the stored sum"), std::string::npos)
      << run.err;
}

TEST_F(ProjectCliTest, MadeProjectOpensInTheStationWithTheFilesImage) {
  const auto hex = workDir.Write("app.hex", ":0400100001020304E2\n:00000001FF\n");
  const auto made = workDir.path() / "made.PQX";
  const CliRun run = RunCli("project make --chip R7F701401xxxx " + ShellQuoted(hex) + " -o " + ShellQuoted(made));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(station->Core().OpenProject(made.string()));
  EXPECT_EQ(station->Core().Chip().SelectedChipName, "R7F701401xxxx");
  EXPECT_EQ(station->Core().State().ObjectFileName, "app.hex");
  const auto& image = station->Core().Images().MainFlashImage;
  EXPECT_EQ((std::vector<std::uint8_t>{image[0x0F], image[0x10], image[0x13], image[0x14]}),
            (std::vector<std::uint8_t>{0xFF, 0x01, 0x04, 0xFF}));

  struct Case {
    std::string arguments;
    int exitCode;
  };
  for (const Case& c :
       {Case{"--chip R7F701401xxxx " + ShellQuoted(hex), 2},  // no -o
        Case{"--chip NOSUCHPART " + ShellQuoted(hex) + " -o x.PQX", 1},
        Case{"--chip R7F701401xxxx " + ShellQuoted(workDir.path() / "gone.hex") + " -o x.PQX", 1},
        Case{"--chip R7F701401xxxx " + ShellQuoted(hex) + " -o " + ShellQuoted(workDir.path() / "no folder" / "x.PQX"),
             1}}) {
    EXPECT_EQ(RunCli("project make " + c.arguments).exitCode, c.exitCode) << c.arguments;
  }
}

// The tool scrambles with new random bytes each time, as the window's save does: two makes of one input
// differ, the main area is not stored in clear, and both open to the same image.
TEST_F(ProjectCliTest, MadeProjectsAreScrambledAnewAndOpenToTheSameImage) {
  std::string object(4096, '\0');
  for (std::size_t i = 0; i < object.size(); ++i) object[i] = static_cast<char>(i * 7 + 1);
  const auto bin = workDir.Write("app.bin", object);
  std::vector<std::filesystem::path> made;
  for (const char* name : {"a.PQX", "b.PQX"}) {
    made.push_back(workDir.path() / name);
    const CliRun run =
        RunCli("project make --chip R7F701401xxxx " + ShellQuoted(bin) + " -o " + ShellQuoted(made.back()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  const Bytes a = FileBytes(made[0]);
  const Bytes b = FileBytes(made[1]);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a, b);

  std::vector<image::ImageBytes> opened;
  for (const auto& path : made) {
    const Bytes file = FileBytes(path);
    const image::ProjectRead read = image::ParseProject(file);
    ASSERT_TRUE(read.content) << read.detail;
    const std::vector<std::uint8_t>& main = read.content->Main;
    ASSERT_EQ(main.size(), 256u * 1024);
    EXPECT_TRUE(std::equal(object.begin(), object.end(), main.begin(),
                           [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }));
    // A byte stands in clear by chance about once in 255; unscrambled, every one would.
    EXPECT_LT(MainBytesInClear(file, main), main.size() / 50) << path;
    ASSERT_TRUE(station->Core().OpenProject(path.string()));
    opened.push_back(station->Core().Images().MainFlashImage);
  }
  EXPECT_TRUE(opened[0] == opened[1]);
  EXPECT_EQ(opened[0][4095], static_cast<std::uint8_t>(4095 * 7 + 1));
  EXPECT_EQ(opened[0][4096], 0xFF);
}

// The project the examples name: made by the tool, sound, scrambled and opened by the station.
TEST_F(ProjectCliTest, ExampleProjectIsSoundScrambledAndOpens) {
  const char* source = std::getenv("TAMSELGP_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "TAMSELGP_SOURCE_DIR is not set (run through ctest)";
  const std::filesystem::path demo = std::filesystem::path(source) / "examples" / "demo.PQX";
  const CliRun run = RunCli("project info " + ShellQuoted(demo));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("chip: R7F701401xxxx\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("object file: demo.hex\n"), std::string::npos) << run.out;
  const Bytes file = FileBytes(demo);
  const image::ProjectRead read = image::ParseProject(file);
  ASSERT_TRUE(read.content);
  EXPECT_LT(MainBytesInClear(file, read.content->Main), read.content->Main.size() / 50);
  ASSERT_TRUE(station->Core().OpenProject(demo.string()));
  EXPECT_EQ(station->Core().Images().MainFlashImage[0x1000], 'T');  // "TamselGP demo: ..." at 0x00001000
}

// A start index that moves the main data off the chip passes the sum; info refuses it as the station does.
TEST_F(ProjectCliTest, InfoRefusesContentNoStationSaves) {
  Bytes file = FileBytes(path);
  PutU32(file, 4458, 0x10);
  Resum(file);
  WriteBytes(path, file);
  const CliRun run = RunCli("project info " + ShellQuoted(path));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Project File Data Has Been Corrupted! (result 17: the main data from image index "
                         "0x00000010 lie outside the chip's main flash"),
            std::string::npos)
      << run.err;
}

// The station takes the quantity limit of the configuration block over the header's; info prints that one.
TEST_F(ProjectCliTest, InfoPrintsTheQuantityLimitTheStationUses) {
  station->Window().SetValue(ControlId::SpinEditNum, 1230);
  ASSERT_TRUE(station->CollectSettings());
  ASSERT_TRUE(station->Core().SaveProject(path.string()));
  Bytes file = FileBytes(path);
  PutU32(file, 156, 777);  // the header's copy
  Resum(file);
  WriteBytes(path, file);
  ASSERT_TRUE(station->Core().OpenProject(path.string()));
  ASSERT_EQ(station->Core().Settings().QuantityLimit, 1230u);
  const CliRun run = RunCli("project info " + ShellQuoted(path));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("quantity limit: 1230\n"), std::string::npos) << run.out;
}

// A project keeps the first DataFlashKB bytes of the data flash; make says so on standard error when
// bytes after them are left out, and still saves.
TEST_F(ProjectCliTest, MakeWarnsWhenDataFlashBytesAreLeftOut) {
  const auto main = workDir.Write("main.bin", std::string(16, '\x01'));
  const std::string leftOutWarning =
      "tamselgp-cli project make: Warning: a project stores only the first 64 bytes "
      "of the data flash; 192 bytes after them are not blank and are left out.\n";
  struct Case {
    std::size_t dataBytes;
    bool warned;
  };
  for (const Case c : {Case{256, true}, Case{64, false}}) {
    SCOPED_TRACE(c.dataBytes);
    const auto data = workDir.Write("data.bin", std::string(c.dataBytes, '\x11'));
    const auto out = workDir.path() / "data.PQX";
    std::filesystem::remove(out);
    const CliRun run = RunCli("project make --chip R7F701401xxxx " + ShellQuoted(main) + " --data " +
                              ShellQuoted(data) + " -o " + ShellQuoted(out));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find(leftOutWarning) != std::string::npos, c.warned) << run.err;
    EXPECT_EQ(run.err.find("left out") != std::string::npos, c.warned) << run.err;
    ASSERT_TRUE(station->Core().OpenProject(out.string()));
    EXPECT_EQ(station->Core().Images().DataFlashImage[63], 0x11);
    EXPECT_EQ(station->Core().Images().DataFlashImage[64], 0xFF);
  }
}

/// One load of a made project: a main file (the first as the first load, the others as load more), a data
/// or an ext file.
struct Load {
  Area area;
  std::string file;
};

/// What the project carries of the download configuration block that does not change from save to save:
/// the random fields of the block (and the check words over them, in the section and in its copy) blanked.
image::ProjectConfigBytes WithoutRandomFields(image::ProjectConfigBytes block) {
  for (const auto& [start, end] : {std::pair{10, 12}, {116, 256}, {320, 384}, {388, 512}}) {
    for (const int copy : {0, 512}) std::fill(block.begin() + copy + start, block.begin() + copy + end, 0);
  }
  return block;
}

// project make puts into the project what the window's save puts there after the same loads with its
// settings controls untouched: the data and ext boxes as the loads tick them (records met, areas holding
// data), the sums as the window last computed them (a data file's stray main records change no main sum),
// the object file's name and sum, the chip's interface and voltage.
TEST_F(ProjectCliTest, MadeProjectIsTheWindowsSaveAfterTheSameLoads) {
  using testing::MotorolaRecord;
  const std::string last = "S70500000000FA\n";  // the end record
  const auto every =
      workDir.Write("every.mot", MotorolaRecord(3, 0x100, {1, 2, 3}) + "\n" + MotorolaRecord(3, 0xFF200010, {4, 5}) +
                                     "\n" + MotorolaRecord(3, 0x01000020, {6}) + "\n" + last);
  const auto blankExt = workDir.Write("blank-ext.mot", MotorolaRecord(3, 0x40, {7, 8}) + "\n" +
                                                           MotorolaRecord(3, 0x01000000, {0xFF, 0xFF}) + "\n" + last);
  const auto strays = workDir.Write(
      "strays.mot", MotorolaRecord(3, 0xFF200000, {9}) + "\n" + MotorolaRecord(3, 0x200, {10, 11}) + "\n" + last);
  const auto ra = workDir.Write(
      "ra.mot", MotorolaRecord(3, 0x80, {12, 13}) + "\n" + MotorolaRecord(3, 0x40100004, {14}) + "\n" + last);
  const auto bin = workDir.Write("app.bin", std::string("\x15\x16\x17", 3));
  const auto data = workDir.Write("data.bin", std::string(256, '\x18'));
  struct Case {
    const char* part;
    std::vector<Load> loads;
    std::optional<std::uint32_t> offset;
    bool crc;
  };
  for (const Case& c : {
           Case{"R7F701401xxxx", {{Area::Main, every.string()}}, {}, true},
           Case{"R7F701401xxxx", {{Area::Main, blankExt.string()}}, {}, true},
           Case{"R7F701401xxxx", {{Area::Main, blankExt.string()}, {Area::Main, bin.string()}}, 0x1008, false},
           Case{"R7F701401xxxx",
                {{Area::Main, bin.string()}, {Area::Data, strays.string()}, {Area::Ext, bin.string()}},
                {},
                true},
           Case{"R7F7010224xxx", {{Area::Main, every.string()}, {Area::Data, data.string()}}, {}, false},
           Case{"R7FA2A1AB3CFM", {{Area::Main, ra.string()}}, {}, true},
           Case{"R7FA6M1AD2CLJ", {{Area::Main, bin.string()}, {Area::Ext, every.string()}}, {}, true},
       }) {
    std::string arguments = std::string("--chip ") + c.part + (c.crc ? "" : " --no-crc");
    if (c.offset) arguments += " --offset " + std::to_string(*c.offset);
    Station core(StationPorts{clock, prompter, random, sleeper, catalog, serialPorts});
    window::StationWindow window(core);
    window.FormShow(Context());
    testing::SelectPart(window, c.part);
    core.ChooseVerifySum(c.crc ? image::VerifySumKind::Crc32 : image::VerifySumKind::Sum32);
    bool first = true;
    for (const Load& load : c.loads) {
      const char* option = load.area == Area::Data ? " --data " : load.area == Area::Ext ? " --ext " : " --more ";
      arguments += (first ? std::string(" ") : option) + ShellQuoted(load.file);
      if (load.area == Area::Main) {
        core.LoadMainFile(load.file, first ? LoadMode::First : LoadMode::More, c.offset);
      } else {
        core.LoadAreaFile(load.area, load.file);
      }
      first = false;
    }
    SCOPED_TRACE(arguments);
    const auto saved = workDir.path() / "window.PQX";
    const auto made = workDir.path() / "made.PQX";
    ASSERT_TRUE(window.CollectSettings());
    ASSERT_TRUE(core.SaveProject(saved.string()));
    const CliRun make = RunCli("project make " + arguments + " -o " + ShellQuoted(made));
    ASSERT_EQ(make.exitCode, 0) << make.err;

    const CliRun savedInfo = RunCli("project info " + ShellQuoted(saved));
    ASSERT_EQ(savedInfo.exitCode, 0) << savedInfo.err;
    EXPECT_EQ(RunCli("project info " + ShellQuoted(made)).out, savedInfo.out);
    const image::ProjectRead savedRead = image::ReadProject(saved);
    const image::ProjectRead madeRead = image::ReadProject(made);
    ASSERT_TRUE(savedRead.content && madeRead.content);
    EXPECT_TRUE(WithoutRandomFields(madeRead.content->Config) == WithoutRandomFields(savedRead.content->Config));
    EXPECT_EQ(madeRead.content->MainIndex, savedRead.content->MainIndex);
    EXPECT_TRUE(madeRead.content->Main == savedRead.content->Main);
    EXPECT_EQ(madeRead.content->Data, savedRead.content->Data);
  }
}

}  // namespace
}  // namespace tamselgp::app
