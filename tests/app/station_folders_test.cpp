// Where the station keeps its files: the program folder when it may write there, else the user's folders.
#include "app/station_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"

namespace tamselgp::app {
namespace {

// As the cases fill it, variables holds the home folder, the configuration folder and the data
// folder. settings and data are the expected results, each ending in '/'.
struct FoldersCase {
  const char* name;
  bool programWritable;
  platform::UserFolderVariables variables;
  const char* settings;
  const char* data;
};

void PrintTo(const FoldersCase& c, std::ostream* os) {
  *os << c.name;
}

class StationFoldersTest : public ::testing::TestWithParam<FoldersCase> {};

TEST_P(StationFoldersTest, TheRuleChoosesTheFolders) {
#ifdef _WIN32
  GTEST_SKIP() << "the user's folders are the Linux rule of an installed station, with '/' separators; "
                  "Windows keeps the program folder (OnWindowsTheProgramFolderIsKept)";
#endif
  const FoldersCase& c = GetParam();
  // The program folder is fixed at /opt/line; only writability and the variables change from case
  // to case.
  const StationFolders folders = ChooseStationFolders("/opt/line", c.programWritable, c.variables);
  EXPECT_EQ(folders.settings, c.settings);
  EXPECT_EQ(folders.data, c.data);
}

// A writable program folder wins over everything. Absolute XDG folders win over the home defaults,
// and a trailing '/' on one is not doubled. Relative folders, home included, count as unset.
// Without a usable home, a folder with no absolute variable falls back to the program folder, as
// data does in OnlyXdgNoHome.
INSTANTIATE_TEST_SUITE_P(
    Rule, StationFoldersTest,
    ::testing::Values(FoldersCase{"WritableProgramFolderKeepsEverything",
                                  true,
                                  {"/home/op", "/home/op/cfg", "/home/op/data"},
                                  "/opt/line/",
                                  "/opt/line/"},
                      FoldersCase{"HomeDefaults",
                                  false,
                                  {"/home/op", "", ""},
                                  "/home/op/.config/tamselgp/",
                                  "/home/op/.local/share/tamselgp/"},
                      FoldersCase{"XdgFoldersWin",
                                  false,
                                  {"/home/op", "/srv/cfg", "/srv/data/"},
                                  "/srv/cfg/tamselgp/",
                                  "/srv/data/tamselgp/"},
                      FoldersCase{"RelativeXdgFoldersCountAsUnset",
                                  false,
                                  {"/home/op", "cfg", "./data"},
                                  "/home/op/.config/tamselgp/",
                                  "/home/op/.local/share/tamselgp/"},
                      FoldersCase{"OnlyXdgNoHome", false, {"", "/srv/cfg", ""}, "/srv/cfg/tamselgp/", "/opt/line/"},
                      FoldersCase{
                          "NothingToGoOnKeepsTheProgramFolder", false, {"", "", ""}, "/opt/line/", "/opt/line/"},
                      FoldersCase{"RelativeHomeIsNoHome", false, {"home/op", "", ""}, "/opt/line/", "/opt/line/"}),
    [](const ::testing::TestParamInfo<FoldersCase>& info) { return std::string(info.param.name); });

// The user's folders are the Linux rule of an installed station; on Windows the program folder is always kept.
#ifndef _WIN32
TEST(StationFoldersForTest, AWritableProgramFolderIsKeptAndGetsNoProbeLeftBehind) {
  testing::TempDir program;
  // A fresh temporary folder is writable, so both results are that folder with '/' added.
  const StationFolders folders = StationFoldersFor(program.path().string());
  const std::string expected = program.path().string() + "/";
  EXPECT_EQ(folders.settings, expected);
  EXPECT_EQ(folders.data, expected);
  // The emptiness check shows that testing whether the folder can be written leaves no file
  // behind.
  EXPECT_TRUE(std::filesystem::is_empty(program.path()));
}

TEST(StationFoldersForTest, AFolderThatCannotBeWrittenLeadsToTheUsersFoldersWhichAreMade) {
  testing::TempDir home;
  const std::string config = (home.path() / "cfg").string();
  const std::string data = (home.path() / "data").string();
  // The third argument 1 overwrites any value the environment already had.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  // /proc cannot be written, so the folders come from the two variables set above.
  const StationFolders folders = StationFoldersFor("/proc");
  // Unset right after the call and before any expectation, so no later test sees them.
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(folders.settings, config + "/tamselgp/");
  EXPECT_EQ(folders.data, data + "/tamselgp/");
  // The chosen folders are created, not only named.
  EXPECT_TRUE(std::filesystem::is_directory(folders.settings));
  EXPECT_TRUE(std::filesystem::is_directory(folders.data));
}

#else
TEST(StationFoldersForTest, OnWindowsTheProgramFolderIsKept) {
  testing::TempDir program;
  const StationFolders folders = StationFoldersFor(program.path().string());
  EXPECT_EQ(folders.settings, folders.data);
  // rfind at 0 is a prefix test: both results start with the program folder's path, whatever
  // ending is added.
  EXPECT_EQ(folders.settings.rfind(program.path().string(), 0), 0u);
}
#endif

}  // namespace
}  // namespace tamselgp::app
