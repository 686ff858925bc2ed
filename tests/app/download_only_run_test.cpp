// The download-only run (`tamselgp PROJECT.PQX OFF`) with no operator at the line: what ends it before a
// unit takes the download, with which exit code and which last line, and that no box waits for anybody.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/station_fixture.h"
#ifndef _WIN32
#include "support/child_process.h"
#endif

namespace tamselgp::app {
using window::ControlId;
namespace {

namespace fs = std::filesystem;
using testing::StationFixture;

const std::string kStamp = "> 2026/12/13 18:37:04 ";

class DownloadOnlyRunTest : public StationFixture {
 protected:
  /// A sound project for an RH850/F1L part, saved by a station of its own.
  fs::path MakeProject() {
    testing::TempDir ownDir;
    Station makerCore({clock, prompter, random, sleeper, catalog});
    window::StationWindow maker(makerCore);
    maker.FormShow({ownDir.path().string(), {}, workDir.path()});
    testing::SelectPart(maker, "R7F701401xxxx");
    workDir.Write("object.bin", std::string(3000, '\x5A'));
    makerCore.LoadMainFile((workDir.path() / "object.bin").string(), LoadMode::First, makerCore.Chip().MainFlashStart);
    EXPECT_TRUE(maker.CollectSettings());
    const fs::path project = workDir.path() / "line 7.PQX";
    EXPECT_TRUE(makerCore.SaveProject(project.string()));
    prompter.messages.clear();
    return project;
  }

  /// A line ready for the run: two units named on COM3 and COM4, the firmware file, a sound project.
  fs::path PrepareLine() {
    appDir.Write("ConfigKvd.ini", "units\n[Connection]\nTOTDEV=2\nDEV1=COM3\nDEV2=COM4\n");
    workDir.Write("Kelvane.FWR", "");
    return MakeProject();
  }

  bool AnyPortOpened() const {
    return std::any_of(ports.begin(), ports.end(), [](const testing::FakeSerialPort& port) { return port.opens > 0; });
  }
  int LinesContaining(const std::string& text) const {
    const auto& lines = station->Core().Log().Lines();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }

  /// The run has ended with `code` and `endLine` as the pane's last line, by itself: no box was shown,
  /// the window is closing, and the supervision ticks that follow add nothing.
  void ExpectEnded(int code, const std::string& endLine) {
    EXPECT_EQ(station->Core().ExitCode(), code);
    EXPECT_TRUE(station->Window().CloseRequested());
    EXPECT_EQ(station->Core().Log().Lines().back(), kStamp + endLine);
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;
    const std::size_t lines = station->Core().Log().Lines().size();
    for (int tick = 0; tick < 3; ++tick) station->Core().SupervisionTick();
    EXPECT_EQ(station->Core().Log().Lines().size(), lines);
  }
};

// Whatever would keep the run from vouching for its units ends it at start-up: no search is armed and no
// port is opened.
TEST_F(DownloadOnlyRunTest, WhatStartUpFindsWrongEndsTheRunBeforeAnyUnitIsTouched) {
  const struct {
    const char* name;
    std::function<StartupContext(const fs::path& project)> prepare;
    int code;
    std::function<std::string(const StartupContext&)> endLine;
  } cases[] = {
      {"no firmware file in the current folder",
       [this](const fs::path& project) {
         fs::remove(workDir.path() / "Kelvane.FWR");
         return Context({project.string(), "OFF"});
       },
       6,
       [](const StartupContext& c) {
         return "The download-only run ends with exit code 6: the unit firmware file \"Kelvane.FWR\" is not in the "
                "current folder \"" +
                c.workingDir.string() + "\"; no unit was touched.";
       }},
      {"a project that is not there",
       [this](const fs::path&) {
         return Context({(workDir.path() / "gone.PQX").string(), "off"});
       },
       4,
       [](const StartupContext& c) {
         return "The download-only run ends with exit code 4: the project \"" + c.arguments[0] +
                "\" is missing or cannot be read; no unit was touched.";
       }},
      {"a project that is damaged",
       [this](const fs::path&) {
         return Context({workDir.Write("damaged.PQX", std::string(5000, '\x11')).string(), "OFF"});
       },
       4,
       [](const StartupContext& c) {
         return "The download-only run ends with exit code 4: the project \"" + c.arguments[0] +
                "\" is missing or cannot be read; no unit was touched.";
       }},
      {"a result file of an earlier run that cannot be deleted (a folder with a file in it in its place)",
       [this](const fs::path& project) {
         fs::create_directory(appDir.path() / "ResDW.Txt");
         appDir.Write("ResDW.Txt/kept", "x");
         return Context({project.string(), "OFF"});
       },
       1,
       [](const StartupContext&) {
         return std::string(
             "The download-only run ends with exit code 1: the result file of an earlier run cannot "
             "be deleted; no unit was touched.");
       }},
      {"a data folder that is a file: the result file could never be written",
       [this](const fs::path& project) {
         StartupContext context = Context({project.string(), "OFF"});
         context.dataDir = appDir.Write("data", "a file, no folder").string();
         return context;
       },
       1,
       [](const StartupContext& c) {
         return "The download-only run ends with exit code 1: the result file could not be written: the folder \"" +
                WithTrailingSeparator(c.dataDir) + "\" takes no new file; no unit was touched.";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewStation();
    for (auto& port : ports) port.opens = 0;
    const fs::path project = PrepareLine();
    const StartupContext context = c.prepare(project);
    station->FormShow(context);
    ExpectEnded(c.code, c.endLine(context));
    EXPECT_FALSE(station->Core().SearchTimerEnabled()) << "no search is armed";
    EXPECT_FALSE(AnyPortOpened());
    EXPECT_FALSE(fs::is_regular_file(appDir.path() / "ResDW.Txt"));
    fs::remove_all(appDir.path() / "ResDW.Txt");
    fs::remove(appDir.path() / "data");
  }
}

// The operator's boxes are not shown either, in a run that has not ended: their text goes to the pane.
TEST_F(DownloadOnlyRunTest, NoBoxIsShownAndEveryBoxTextGoesToThePane) {
  const fs::path project = PrepareLine();
  fs::remove(workDir.path() / "Kelvane.FWR");
  Start({project.string(), "OFF"});
  EXPECT_EQ(LinesContaining("File of \"Kelvane.FWR\" is not Found!"), 1);
  EXPECT_EQ(LinesContaining("文件\"Kelvane.FWR\"没有找到，请确认！"), 1);
  EXPECT_TRUE(prompter.messages.empty());

  workDir.Write("Kelvane.FWR", "");
  NewStation();
  Start({project.string(), "OFF"});
  ASSERT_FALSE(station->Window().CloseRequested());
  station->Activate(ControlId::DoFirmwareUpgrade1);
  EXPECT_EQ(station->Core().Log().Lines().back(), kStamp + "No Device is Connected!");
  EXPECT_TRUE(prompter.messages.empty());
}

// The log is written as the window closes, as "GenLogX.cfg" says: here a customer log, written whatever the
// number of lines (an automatic log leaves out a run of fewer than seven).
TEST_F(DownloadOnlyRunTest, TheLogOfARunThatEndedHoldsTheReason) {
  const fs::path project = PrepareLine();
  const fs::path log = appDir.path() / "line.log";
  appDir.Write("GenLogX.cfg", "[ConfigLog]\nEnLog\nCustomer\nCusDef1\nSpcFile=" + log.string() + "\n[EndCfg]\n");
  fs::remove(workDir.path() / "Kelvane.FWR");
  Start({project.string(), "OFF"});
  ASSERT_EQ(station->Core().ExitCode(), 6);
  station->FormClose();  // the window closes, as the run asked
  EXPECT_NE(testing::ReadFile(log).find(station->Core().Log().Lines().back() + "\r\n"), std::string::npos);
}

// No unit can answer the search: no port at all, or ports that do not open. The pane has said why; the run
// ends on the next supervision tick without waiting.
TEST_F(DownloadOnlyRunTest, ASearchNoUnitCanAnswerEndsTheRunWith5AtOnce) {
  const struct {
    const char* name;
    bool namePorts;
    const char* endLine;
  } cases[] = {
      {"no port", false, "The download-only run ends with exit code 5: no port to search for programmers on."},
      {"ports that do not open", true,
       "The download-only run ends with exit code 5: programmers 1 and 2 of 2 not found: their ports did not open."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewStation();
    const fs::path project = PrepareLine();
    if (!c.namePorts) fs::remove(appDir.path() / "ConfigKvd.ini");
    for (auto& port : ports) port.failOpen = true;
    Start({project.string(), "OFF"});
    station->Core().SupervisionTick();
    EXPECT_FALSE(station->Window().CloseRequested()) << "the search is not sent yet";
    station->Core().SearchTick();
    station->Core().SupervisionTick();
    ExpectEnded(5, c.endLine);
  }
}

// A data folder the user may not write: the result file of an earlier run stays, or no new one could be
// written. Root passes every permission check, so the station runs in a child as "nobody" there.
TEST_F(DownloadOnlyRunTest, AReadOnlyDataFolderEndsTheRunWith1BeforeAnyUnitIsTouched) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows: a folder's read-only attribute does not keep files out (its access list does); a "
                  "result file another program holds open stands for it in the end-to-end test";
#else
  const fs::path project = PrepareLine();
  const fs::path stale = appDir.path() / "ResDW.Txt";
  const struct {
    const char* name;
    bool staleFile;
    std::string endLine;
  } cases[] = {
      {"with a result file of an earlier run", true,
       "The download-only run ends with exit code 1: the result file of an earlier run cannot be deleted; no unit "
       "was touched."},
      {"without one", false,
       "The download-only run ends with exit code 1: the result file could not be written: the folder \"" +
           WithTrailingSeparator(appDir.path().string()) + "\" takes no new file; no unit was touched."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.staleFile) appDir.Write("ResDW.Txt", "Download Success\r\n");
    fs::permissions(appDir.path(), fs::perms(0555));
    const std::optional<std::string> ended =
        testing::RunInChild({.fileSizeLimit = std::nullopt, .asNobody = true}, [&] {
          Start({project.string(), "OFF"});
          const auto& lines = station->Core().Log().Lines();
          std::string said;
          for (std::size_t i = lines.size() >= 2 ? lines.size() - 2 : 0; i < lines.size(); ++i) said += lines[i] + "\n";
          return std::to_string(station->Core().ExitCode()) + (AnyPortOpened() ? " opened\n" : " untouched\n") + said;
        });
    fs::permissions(appDir.path(), fs::perms(0755));
    ASSERT_TRUE(ended);
    const std::string staleLine = kStamp + "The result file of an earlier run is still there: cannot delete '" +
                                  stale.string() + "': Permission denied.\n";
    EXPECT_TRUE(ended->starts_with("1 untouched\n")) << *ended;
    EXPECT_TRUE(ended->ends_with(kStamp + c.endLine + "\n")) << *ended;
    EXPECT_EQ(ended->find(staleLine) != std::string::npos, c.staleFile) << *ended;
    EXPECT_EQ(fs::exists(stale), c.staleFile);
    fs::remove(stale);
  }
#endif
}

}  // namespace
}  // namespace tamselgp::app
