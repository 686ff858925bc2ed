/*
 * Checks the main window's fixed tables and its model: the control table order, the hex grid
 * header, the gauge layout for each programmer count, edit limits counted in characters, and
 * listener notification. WindowCommandsTest then drives a station from StationFixture, activating
 * controls by ControlId and reading back the window model, the operator log, the fake ports and
 * the prompter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/station_fixture.h"
#include "window/gauge_layout.h"

namespace tamselgp::app {
using window::AllControlDefs;
using window::ControlDefOf;
using window::ControlId;
using window::GaugeLayout;
using window::HexGridHeader;
using window::kControlCount;
using window::kGaugeCount;
using window::LayoutGauges;
using window::WindowModel;
using window::WindowModelListener;
namespace {

using testing::StationFixture;

// Each entry's position must equal its id's value, so AllControlDefs() can be indexed by id;
// insert returns false on a repeated name.
TEST(ControlDefs, TableIsInIdOrderWithUniqueNames) {
  const auto defs = AllControlDefs();
  ASSERT_EQ(defs.size(), kControlCount);
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(defs[i].id), i) << defs[i].name;
    EXPECT_TRUE(names.insert(defs[i].name).second) << defs[i].name;
  }
}

// Entry 0 is the blank corner, entries 1 to 16 label columns 0 to f in three characters, and entry
// 17 heads the text column; entry 11 is column 10, shown as '  a'.
TEST(HexGrid, HeaderNumbersTheSixteenColumns) {
  const auto header = HexGridHeader();
  EXPECT_EQ(header[0], "");
  EXPECT_EQ(header[1], "  0");
  EXPECT_EQ(header[11], "  a");
  EXPECT_EQ(header[16], "  f");
  EXPECT_EQ(header[17], "Strings");
}

// 1–4 programmers show four gauges, 5–8 show eight and 9–10 show ten. Tops step by 20 in the first
// two layouts and by 19 or 20 in the ten-gauge one, and the info memo shrinks from 369 to 289 to
// 262.
TEST(GaugeLayoutTable, ShowsGaugesAndSizesThePaneByProgrammerCount) {
  const std::array<int, 10> four{406, 426, 446, 466};
  const std::array<int, 10> eight{326, 346, 366, 386, 406, 426, 446, 466};
  const std::array<int, 10> ten{301, 320, 339, 359, 378, 397, 417, 436, 455, 475};
  struct Row {
    int count;
    int shown;
    const std::array<int, 10>& tops;
    int height;
  };
  const Row rows[] = {{1, 4, four, 369},  {2, 4, four, 369},  {3, 4, four, 369},  {4, 4, four, 369},
                      {5, 8, eight, 289}, {6, 8, eight, 289}, {7, 8, eight, 289}, {8, 8, eight, 289},
                      {9, 10, ten, 262},  {10, 10, ten, 262}};
  for (const Row& row : rows) {
    const GaugeLayout layout = LayoutGauges(row.count);
    EXPECT_EQ(layout.shown, row.shown) << row.count;
    EXPECT_EQ(layout.infoMemoHeight, row.height) << row.count;
    for (int g = 0; g < row.shown; ++g) EXPECT_EQ(layout.tops[g], row.tops[g]) << row.count << " gauge " << g;
  }
}

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// ProductEdit keeps 20 characters; what stands at the cut decides whether a byte count would split it.
TEST(EditLengthLimit, CountsCharactersAndNeverSplitsOne) {
  struct Case {
    const char* name;
    std::string text;
    std::string kept;
  };
  // With 19 ASCII characters the 20th character sits at the cut: ascii19 + "éx" keeps 20
  // characters in 21 bytes, so a 20-byte cut would split é.
  const std::string ascii19(19, 'a');
  const Case cases[] = {
      {"ascii", std::string(25, 'a'), std::string(20, 'a')},
      {"two-byte at the cut", ascii19 + "éx", ascii19 + "é"},
      {"three-byte at the cut", Repeat("烧", 25), Repeat("烧", 20)},
      {"four-byte at the cut", ascii19 + "😀x", ascii19 + "😀"},
      {"twenty characters of sixty bytes kept", Repeat("文", 20), Repeat("文", 20)},
      {"short Chinese file name kept", "程序文件.hex", "程序文件.hex"},
  };
  testing::FakeClock clock;
  for (const Case& c : cases) {
    WindowModel window;
    window.SetText(ControlId::ProductEdit, c.text);
    EXPECT_EQ(window.Text(ControlId::ProductEdit), c.kept) << c.name;
  }
}

/// Writes its name into a shared record on every control change, then does whatever the test has it do.
class NamedListener final : public WindowModelListener {
 public:
  NamedListener(std::string name, std::vector<std::string>& heard) : name_(std::move(name)), heard_(heard) {}
  // The name is recorded before onChange runs, so a listener that edits the listener set still
  // shows up for that change.
  void OnControlChanged(ControlId) override {
    heard_.push_back(name_);
    if (onChange) onChange();
  }
  std::function<void()> onChange;

 private:
  std::string name_;
  std::vector<std::string>& heard_;
};

// Trace: the first change tells a, then b. After a is removed, only b hears the change to false,
// and the repeated false tells nobody. Hence a, b, b.
TEST(WindowModelListeners, EachHearsEveryChangeInTheOrderAddedUntilRemoved) {
  WindowModel window;
  std::vector<std::string> heard;
  NamedListener a("a", heard);
  NamedListener b("b", heard);
  window.AddListener(&a);
  window.AddListener(&b);
  window.AddListener(&a);  // already there: still told once
  window.SetChecked(ControlId::CheckBoxSN, true);
  window.RemoveListener(&a);
  window.SetChecked(ControlId::CheckBoxSN, false);
  window.SetChecked(ControlId::CheckBoxSN, false);  // no change, nobody told
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "b"}));
}

// On the first change b is skipped once removed, and c, added during the notification, is not
// told, so only a and d are heard. The second change tells d, then c, in the order they were
// added.
TEST(WindowModelListeners, ListenersMayComeAndGoWhileOneIsTold) {
  WindowModel window;
  std::vector<std::string> heard;
  NamedListener a("a", heard);
  NamedListener b("b", heard);
  NamedListener c("c", heard);
  NamedListener d("d", heard);
  // a, told first, takes itself and b (not yet told) off and brings c in; d is told as usual.
  a.onChange = [&] {
    window.RemoveListener(&a);
    window.RemoveListener(&b);
    window.AddListener(&c);
    a.onChange = nullptr;
  };
  window.AddListener(&a);
  window.AddListener(&b);
  window.AddListener(&d);
  window.SetChecked(ControlId::CheckBoxSN, true);
  window.SetChecked(ControlId::CheckBoxSN, false);
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "d", "d", "c"}));
}

class WindowCommandsTest : public StationFixture {};

// After Start the window uses the eight-gauge row of LayoutGauges.
TEST_F(WindowCommandsTest, StartupLaysOutEightGaugesAndHidesTheRest) {
  Start();
  for (int g = 0; g < kGaugeCount; ++g) EXPECT_EQ(station->Window().GaugeVisible(g), g < 8) << g;
  EXPECT_EQ(station->Window().GaugeTop(0), 326);
  EXPECT_EQ(station->Window().InfoMemoHeight(), 289);
}

// Runs without Start and builds its own OperatorLog on the fixture's clock; AppendLine keeps its
// text as given, without the '> ' and date-time prefix.
TEST_F(WindowCommandsTest, AppendInfoPutsOneBlankBetweenDateTimeAndText) {
  clock.date = "13.12.26";
  clock.time = "6:37:04 PM";
  app::OperatorLog log(clock);
  log.AppendInfo("text");
  log.AppendLine("   > detail");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"> 13.12.26 6:37:04 PM text", "   > detail"}));
}

TEST_F(WindowCommandsTest, ClearInformationEmptiesThePane) {
  Start();
  EXPECT_TRUE(station->Activate(ControlId::ClearInformation1));
  EXPECT_TRUE(station->Core().Log().Lines().empty());
  station->Core().AppendInfo("after");
  EXPECT_EQ(station->Core().Log().Lines().size(), 1u);
}

// Exit closes the open ports itself and only sets CloseRequested; the window's own close,
// FormClose, comes later.
TEST_F(WindowCommandsTest, ExitClosesOpenPortsThenAsksTheWindowToClose) {
  Start();
  ports[0].open = true;
  ports[9].open = true;
  EXPECT_TRUE(station->Activate(ControlId::Exit1));
  EXPECT_TRUE(station->Window().CloseRequested());
  EXPECT_EQ(ports[0].closes, 1);
  EXPECT_EQ(ports[9].closes, 1);
  EXPECT_EQ(ports[4].closes, 0);  // never opened, not closed
  station->FormClose();           // the window's close finds them closed
  EXPECT_EQ(ports[0].closes, 1);
}

// Two FormClose calls still give each opened port exactly one close and leave every port closed.
TEST_F(WindowCommandsTest, CloseBoxClosesEveryOpenPortOnce) {
  Start();
  for (int i : {1, 2, 7}) ports[i].open = true;
  station->FormClose();
  station->FormClose();
  for (int i = 0; i < link::kChannelCount; ++i) {
    EXPECT_FALSE(ports[i].open);
    EXPECT_EQ(ports[i].closes, (i == 1 || i == 2 || i == 7) ? 1 : 0) << i;
  }
}

TEST_F(WindowCommandsTest, AboutAndLogConfigShowTheirDialogs) {
  Start();  // the log configuration is saved beside the program, in the test's folder
  prompter.dialogsShown.clear();
  station->Activate(ControlId::About1);
  station->Activate(ControlId::ConfigLogFile1);
  EXPECT_EQ(prompter.dialogsShown,
            (std::vector<platform::DialogId>{platform::DialogId::About, platform::DialogId::LogConfig}));
}

// Runs without Start. The test sets a box's check state on the model and then activates the box.
// Ticking CheckBoxSN enables the four controls listed, and ticking CheckBoxCtrl enables
// SpinEditNum.
TEST_F(WindowCommandsTest, SerialAndQuantityBoxesEnableTheirControls) {
  auto& w = station->Window();
  EXPECT_FALSE(w.Enabled(ControlId::SNEdit));
  EXPECT_FALSE(w.Enabled(ControlId::SpinEditNum));
  w.SetChecked(ControlId::CheckBoxSN, true);
  station->Activate(ControlId::CheckBoxSN);
  for (ControlId id : {ControlId::AddrEdit, ControlId::SNEdit, ControlId::GainEdit, ControlId::CheckBoxOnlineSN}) {
    EXPECT_TRUE(w.Enabled(id)) << ControlDefOf(id).name;
  }
  w.SetChecked(ControlId::CheckBoxSN, false);
  station->Activate(ControlId::CheckBoxSN);
  EXPECT_FALSE(w.Enabled(ControlId::CheckBoxOnlineSN));
  w.SetChecked(ControlId::CheckBoxCtrl, true);
  station->Activate(ControlId::CheckBoxCtrl);
  EXPECT_TRUE(w.Enabled(ControlId::SpinEditNum));
}

}  // namespace
}  // namespace tamselgp::app
