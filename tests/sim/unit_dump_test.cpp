// The files a simulated unit leaves behind: its chip's areas, its download and its settings, in process
// through DumpUnit and from tamselgp-sim --dump when it is stopped.
#include "sim/unit_dump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "sim/request_view.h"
#include "sim_on_pty.h"
#include "support/temp_dir.h"
#include "unit_requests.h"

namespace tamselgp::sim::test {
namespace {

Bytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(UnitDumpTest, ChipAndDownloadAreWrittenAsFiles) {
  SimulatedUnit unit;
  Exchange(unit, Request(link::kCmdProgramExt, 4, Joined(ParamBlock({}), Bytes(4096, 0x5A))));
  testing::TempDir dir;
  ASSERT_EQ(DumpUnit(unit, 3, dir.path()), std::nullopt);
  const Bytes ext = FileBytes(dir.path() / "unit3-chip-ext.bin");
  ASSERT_EQ(ext.size(), kChipExtSize);
  EXPECT_EQ(ext[4095], 0xFF);
  EXPECT_EQ(ext[4096], 0x5A);
  EXPECT_EQ(ext[8191], 0x5A);
  EXPECT_EQ(FileBytes(dir.path() / "unit3-chip-main.bin").size(), kChipMainSize);
  EXPECT_EQ(FileBytes(dir.path() / "unit3-chip-data.bin").size(), kChipDataSize);
  EXPECT_EQ(FileBytes(dir.path() / "unit3-config.bin"), Bytes(kChipConfigSize, 0xFF));
  EXPECT_EQ(FileBytes(dir.path() / "unit3-download-main.bin").size(), kChipMainSize);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "unit3-download-settings.bin")) << "no download taken";
  EXPECT_EQ(FileBytes(dir.path() / "unit3-firmware.bin"), Bytes(65536, 0xFF)) << "no firmware received";
}

TEST(UnitDumpTest, MissingFolderIsAnError) {
  SimulatedUnit unit;
  testing::TempDir dir;
  const auto error = DumpUnit(unit, 1, dir.path() / "missing");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("unit1-chip-main.bin"), std::string::npos) << *error;
}

/// Runs tamselgp-sim with `args`, waits for its "ready" line, stops it with SIGTERM; its exit code.
int RunAndStop(const std::vector<std::string>& args) {
  SimOnPty sim;
  sim.Start(args);
  return sim.Stop();
}

TEST(UnitDumpTest, SimulatorDumpsEveryUnitWhenStopped) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  ASSERT_EQ(RunAndStop({"--units", "2", "--dir", folder, "--dump", folder}), 0);
  for (const char* name : {"unit1-chip-main.bin", "unit2-chip-main.bin", "unit2-download-ext.bin", "unit2-config.bin",
                           "unit2-firmware.bin"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / name)) << name;
  }
  EXPECT_EQ(FileBytes(dir.path() / "unit2-chip-data.bin"), Bytes(kChipDataSize, 0xFF)) << "a blank chip";
  EXPECT_EQ(RunAndStop({"--units", "1", "--dir", folder, "--dump", folder + "/missing"}), 1)
      << "a dump that cannot be written fails the run";
}

}  // namespace
}  // namespace tamselgp::sim::test
