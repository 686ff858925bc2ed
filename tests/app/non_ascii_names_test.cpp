// The station's files under names in several scripts, in folders named so, as the window hands them over:
// the program folder as UTF-8 text (from Qt's QString), and each dialog's choice the same way. Every file
// must be the one named; on Windows a path made from the narrow text names another one (or none).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/utf8_path.h"
#include "link/firmware_packer.h"
#include "support/fake_platform.h"
#include "support/station_fixture.h"
#include "support/temp_dir.h"

namespace tamselgp::app {
namespace {

using fileio::PathFromUtf8;
using fileio::Utf8Text;

constexpr const char* kPart = "R7F701401xxxx";  // RH850/D1X: 256 KiB main

class NonAsciiNamesTest : public testing::StationFixture {
 protected:
  NonAsciiNamesTest()
      : programFolder(appDir.path() / PathFromUtf8("程序_Программа")),
        lineFolder(workDir.path() / PathFromUtf8("线体_Линия")) {
    std::filesystem::create_directory(programFolder);
    std::filesystem::create_directory(lineFolder);
  }

  /// The UTF-8 text a dialog hands over for a file in the line's folder.
  std::string InLine(const std::string& utf8Name) const { return Utf8Text(lineFolder / PathFromUtf8(utf8Name)); }

  /// Started as the window starts it: the program folder as UTF-8 text, the line's folder current.
  void StartInFolders() {
    StartupContext context = Context();
    context.appDir = Utf8Text(programFolder);
    context.workingDir = lineFolder;
    station->FormShow(context);
  }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path programFolder;
  std::filesystem::path lineFolder;
};

TEST_F(NonAsciiNamesTest, SettingsAndFirmwareAreReadFromTheFoldersNamed) {
  const std::string customerLog = InLine("日志_Журнал.log");
  Write(programFolder / "GenLogX.cfg",
        "[ConfigLog]\nEnLog\nCustomer\nCusDef2\nSpcFile=" + customerLog + "\n[EndCfg]\n");
  const std::vector<std::uint8_t> image(3000, 0x5A);
  testing::FakeRandom packRandom;
  Write(lineFolder / "Kelvane.FWR", [&] {
    const std::vector<std::uint8_t> packed = *link::PackFirmware(image, packRandom);
    return std::string(packed.begin(), packed.end());
  }());
  StartInFolders();
  EXPECT_EQ(station->LogConfig().Config().customerFileName, customerLog) << "GenLogX.cfg was not read";
  EXPECT_TRUE(station->Core().Firmware().Ready);
  EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;

  for (int i = 0; i < 7; ++i) station->Core().AppendInfo("line " + std::to_string(i));
  station->FormClose();
  // The configuration is written back beside the program, the customer log where it names.
  EXPECT_NE(testing::ReadFile(programFolder / "GenLogX.cfg").find("SpcFile=" + customerLog), std::string::npos);
  EXPECT_NE(testing::ReadFile(PathFromUtf8(customerLog)).find("line 6"), std::string::npos);
}

TEST_F(NonAsciiNamesTest, DialogsChoicesLoadSaveAndOpenTheFilesNamed) {
  StartInFolders();
  SelectPart(kPart);
  Write(lineFolder / PathFromUtf8("程序_Ωμέγα.hex"), ":0400100001020304E2\n:00000001FF\n");
  const auto& main = station->Core().Images().MainFlashImage;
  const std::vector<std::uint8_t> loaded = {0x01, 0x02, 0x03, 0x04};
  auto bytesAt0x10 = [&main] { return std::vector<std::uint8_t>(main.begin() + 0x10, main.begin() + 0x14); };

  prompter.Choose(InLine("程序_Ωμέγα.hex"));
  station->SpdBtnOpenClick();
  ASSERT_TRUE(station->Core().State().ObjectLoaded);
  EXPECT_EQ(station->Core().State().ObjectFileName, "程序_Ωμέγα.hex");
  EXPECT_EQ(bytesAt0x10(), loaded);

  struct Save {
    std::string chosen;  // as the dialog hands it over, without the extension the command adds
    int filterIndex;
    std::string saved;
    void (window::StationWindow::*command)();
  };
  for (const Save& save : {Save{"线体_3", 4, "线体_3.PQX", &window::StationWindow::SavetoProject1Click},
                           Save{"镜像_Образ", 2, "镜像_Образ.hex", &window::StationWindow::SaveFile1Click},
                           Save{"镜像_Образ", 3, "镜像_Образ.mot", &window::StationWindow::SaveFile1Click},
                           Save{"镜像_Образ", 1, "镜像_Образ.bin", &window::StationWindow::SaveFile1Click}}) {
    SCOPED_TRACE(save.saved);
    prompter.Choose(InLine(save.chosen), save.filterIndex);
    (station.get()->*save.command)();
    EXPECT_TRUE(std::filesystem::is_regular_file(lineFolder / PathFromUtf8(save.saved)));
  }

  // The project opened again from its dialog brings the image back.
  station->SpdBtnOpenClick();  // cancelled: blank images
  ASSERT_NE(bytesAt0x10(), loaded);
  prompter.Choose(InLine("线体_3.PQX"));
  station->LoadProjectFile1Click();
  EXPECT_EQ(bytesAt0x10(), loaded);
  EXPECT_EQ(station->Core().State().ObjectFileName, "程序_Ωμέγα.hex");
  EXPECT_EQ(station->Core().Chip().SelectedChipName, kPart);
}

}  // namespace
}  // namespace tamselgp::app
