// tamselgp-cli project info through the real binary, on a project the station saved.
#include <gtest/gtest.h>

#include <fstream>

#include "support/cli_run.h"
#include "support/station_fixture.h"

namespace tamselgp::app {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::ShellQuoted;

class ProjectCliTest : public testing::StationFixture {
 protected:
  ProjectCliTest() {
    Start();
    SelectPart("R7F7010063xxx");  // 2048 KiB main, 32 KiB data
    station->Images.MainFlashImage[0] = 0x12;
    station->State.ObjectLoaded = true;
    station->State.ObjectFileName = "line 4.hex";
    station->Window.SetText(ControlId::SNEdit, "0x00C0FFEE");
    station->Window.SetValue(ControlId::SpinEditPwrOn, 250);
    station->RefreshImageViews();
    EXPECT_TRUE(station->CollectSettings());
    path = workDir.path() / "line 4.PQX";
    EXPECT_TRUE(station->SaveProject(path.string()));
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
  const image::ImageSums& sums = station->Sums;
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
  ASSERT_TRUE(station->OpenProject(made.string()));
  EXPECT_EQ(station->Chip.SelectedChipName, "R7F701401xxxx");
  EXPECT_EQ(station->State.ObjectFileName, "app.hex");
  const auto& image = station->Images.MainFlashImage;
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

}  // namespace
}  // namespace tamselgp::app
