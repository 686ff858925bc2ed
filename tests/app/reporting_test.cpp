/*
 * Checks how the station turns unit replies and notices into pane lines, gauge states and
 * per-channel counters. Before every test the fixture runs StartIdentified(2). A test then feeds
 * frames to a channel with Feed, and reads the lines added since a remembered Lines() size through
 * TextsSince, along with Gauge and Channel state. Each line names the programmer as the channel
 * index plus one, so channel 0 is "编程器 1" and channel 9 is "编程器 10".
 */
#include <gtest/gtest.h>

#include "link/reply_forms.h"
#include "link/report_texts.h"
#include "link_fixture.h"

namespace tamselgp::app {
using window::GaugeColour;
namespace {

using testing::Frame;
using testing::Notice;

class ReportingTest : public testing::LinkFixture {
 protected:
  void SetUp() override { StartIdentified(2); }
};

TEST_F(ReportingTest, StatusTexts) {
  struct Case {
    std::uint8_t code;
    const char* text;
  };
  // Codes may share a text, as 0x00 and 0x06 or 0x61 and 0x62 do. A code without its own text gets
  // the generic failure text with the code in decimal: 0x23 gives 35 and 0x99 gives 153.
  const Case cases[] = {
      {0x00, "操作成功！"},
      {0x06, "操作成功！"},
      {0x15, "命令执行失败!"},
      {0x20, "数据包错误！"},
      {0x23, "操作失败！错误代码: 035"},
      {0x47, "写序列好数据错误"},
      {0x61, "编程接口错误：Get Device Code!"},
      {0x62, "编程接口错误：Get Device Code!"},
      {0x99, "操作失败！错误代码: 0153"},
      {0xC2, "Pocket Check Sum Error!"},
      {0xDC, "Serial Programmer Connection Prohibition Error!"},
      {0xE7, "Flash Sequencer Error!"},
  };
  for (const Case& c : cases) {
    if (link::IsAcceptedStatus(c.code)) {
      // No unit's reply makes an accepted status a step's status line: the text is the table's.
      EXPECT_EQ(link::StatusText(c.code), c.text) << int(c.code);
      continue;
    }
    // An erase the unit refuses with the code: its status line.
    Begin(operations::StartErase, 1);
    // Taken after Begin, so TextsSince returns only the line that the refusing reply adds.
    const std::size_t before = Lines().size();
    Feed(1, Frame(testing::Reply({c.code})));
    EXPECT_EQ(TextsSince(before), std::vector<std::string>{std::string("编程器 2 : ") + c.text}) << int(c.code);
  }
}

TEST_F(ReportingTest, ChannelLineCarriesTheTimeStampAndTheProgrammerNumber) {
  Feed(9, Frame(Notice(0x10, 6, 0, 0)));  // a unit on the tenth channel, not yet searched for
  // The pane puts "> " and the fixture clock's time before each line, and a notice from channel 9
  // is reported even though no search has found a unit there.
  EXPECT_EQ(Lines().back(), "> 2026/12/13 18:37:04 编程器 10 : Initial Programming Interface ....");
}

TEST_F(ReportingTest, BeginAndEndOperation) {
  Writable().Chip().MainFlashKB = 512;
  Begin(operations::StartOptionRead, 0);  // a single request with the fixed budget: timed progress
  // With timed progress the gauge starts at 10 of 500, and the same 500 arms the reply watchdog;
  // BlockTotal still takes the 512 of MainFlashKB.
  EXPECT_EQ(Gauge(0).position, 10);
  EXPECT_EQ(Gauge(0).maximum, 500);
  EXPECT_EQ(station->Core().Channel(0).TimedProgress, 1);
  EXPECT_EQ(station->Core().Channel(0).BlockTotal, 512);
  EXPECT_EQ(station->Core().Channel(0).Busy, 1);
  EXPECT_EQ(station->Core().Channel(0).ReplyWatchdog, 500);

  Writable().Chip().MainFlashParam = 2048;
  Begin(operations::StartProgramMain, 1);  // blocks: block progress
  // With block progress the gauge maximum is MainFlashParam, 2048, and the gauge starts at 4.
  EXPECT_EQ(Gauge(1).position, 4);
  EXPECT_EQ(Gauge(1).maximum, 2048);
  EXPECT_EQ(station->Core().Channel(1).TimedProgress, 0);
  EXPECT_EQ(station->Core().Channel(1).BlockTotal, 2048);

  Feed(1, Frame(testing::Reply({0xE2})));  // the first block refused
  // A refused block fills the gauge to its maximum, turns it red and returns the channel to idle
  // with no pending command.
  EXPECT_EQ(Gauge(1).position, 2048);
  EXPECT_EQ(Gauge(1).colour, GaugeColour::Red);
  EXPECT_EQ(station->Core().Channel(1).Busy, 0);
  EXPECT_EQ(station->Core().Channel(1).PendingCommand, link::PendingCode::Idle);
  // A late reply ends the idle channel again as passed: the failed operation's gauge stays red.
  Feed(1, Frame(testing::Reply({0x06})));
  EXPECT_EQ(Gauge(1).colour, GaugeColour::Red);
}

TEST_F(ReportingTest, CompletedChipsAreCountedPerChannel) {
  std::size_t before = Lines().size();
  // The frame is written out byte by byte instead of through Notice; the expected lines show it is
  // taken as a passed completion, which raises OK and fills the gauge.
  Feed(0, Frame({0xFD, 0xF0, 0x06, 0x00, 0x00, 0x00, 0x00, 0x0D}));
  EXPECT_EQ(TextsSince(before),
            (std::vector<std::string>{"编程器 1 : Progrmming Completed : Successed !", "编程器 1 : OK=1, NG=0."}));
  EXPECT_EQ(Gauge(0).position, Gauge(0).maximum);

  before = Lines().size();
  Feed(0, Frame(Notice(0xF0, 0x1F, 0, 0)));
  // A failed completion prints its code in hex and raises NG, while the earlier OK stays counted.
  EXPECT_EQ(TextsSince(before), (std::vector<std::string>{"编程器 1 : Progrmming Completed : Failed : Error=0x1F!",
                                                          "编程器 1 : OK=1, NG=1."}));
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  EXPECT_EQ(station->Core().Channel(0).OkCount, 1);
  EXPECT_EQ(station->Core().Channel(0).NgCount, 1);
  EXPECT_EQ(station->Core().Channel(1).OkCount, 0);
}

TEST_F(ReportingTest, ACompletionNoticeAfterAFailedVerifyLeavesTheWindowsGaugeRed) {
  // The station failed the verification; the unit then reports the chip as completed and good.
  Begin(operations::StartVerify, 0, operations::StartRule::Sequence::Stop);
  const std::vector<std::uint8_t> mismatch = {6, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Feed(0, Frame(testing::Reply(mismatch)));
  ASSERT_EQ(Gauge(0).colour, GaugeColour::Red);
  const std::size_t before = Lines().size();
  // The unit's success notice does not undo the station's own verdict: the chip counts as NG, and
  // the gauge ends full but red.
  Feed(0, Frame(Notice(0xF0, 0x06, 0, 0)));
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  EXPECT_EQ(Gauge(0).position, Gauge(0).maximum);
  EXPECT_EQ(station->Core().Channel(0).OkCount, 0);
  EXPECT_EQ(station->Core().Channel(0).NgCount, 1);
  EXPECT_EQ(
      TextsSince(before),
      (std::vector<std::string>{
          "编程器 1 : Progrmming Completed : Failed : the unit reports success, but the station failed this chip!",
          "编程器 1 : OK=0, NG=1."}));
}

TEST_F(ReportingTest, UnbalancedNoticeChangesNothing) {
  ASSERT_EQ(Gauge(0).position, 0);
  const std::size_t before = Lines().size();
  // A notice built with the extra argument 1 is dropped whole: no line, no count and no gauge
  // movement.
  Feed(0, Frame(Notice(0xF0, 0x06, 0, 0, 1)));
  EXPECT_TRUE(TextsSince(before).empty());
  EXPECT_EQ(station->Core().Channel(0).OkCount, 0);
  EXPECT_EQ(Gauge(0).position, 0);
}

// One notice and its expected effect: the pane line if any, the gauge position and maximum, and
// whether the gauge turns from red to blue.
struct StageCase {
  std::uint8_t stage;
  std::uint16_t value;
  std::uint16_t total;
  const char* line;  // nullptr: no line
  int position;
  int maximum;
  bool turnsBlue;
};

TEST_F(ReportingTest, EveryStage) {
  // Stages with a total set the maximum to it and the position to value plus two, so 12 of 512
  // shows 14 and 30 of 32 shows 32. Stages without a total show 50 of 100, except 0x10, which
  // shows 5. Stage 0x99 prints nothing and leaves 300 of 300. Only 0x10, 0x40, 0x70 and 0x75 turn
  // the gauge blue.
  const StageCase cases[] = {
      {0x10, 0, 0, "Initial Programming Interface ....", 5, 100, true},
      {0x20, 0, 0, "Chip Blank Checking....", 50, 100, false},
      {0x30, 0, 0, "Do Chip Erasing....", 50, 100, false},
      {0x40, 0, 512, "Do Main Flash Programming....", 2, 512, true},
      {0x40, 12, 512, nullptr, 14, 512, true},
      {0x50, 0, 64, "Do EEP Data Programming....", 2, 64, false},
      {0x50, 7, 64, nullptr, 9, 64, false},
      {0x56, 0, 32, "Do Ext. Flash Programming....", 2, 32, false},
      {0x56, 30, 32, nullptr, 32, 32, false},
      {0x70, 0, 0, "Do Main Flash Verification....", 50, 100, true},
      {0x75, 0, 0, "Do Ext. Flash Verification....", 50, 100, true},
      {0x80, 0, 0, "Do EEP Data Verification....", 50, 100, false},
      {0xA0, 0, 0, "Do Chip Option Byte Programming....", 50, 100, false},
      {0x99, 0, 0, nullptr, 300, 300, false},
  };
  for (const StageCase& c : cases) {
    // The unit's last chip of its own pass failed: the gauge red and full, 300 of 300.
    Feed(1, Frame(Notice(0x40, 6, 298, 300)));
    Feed(1, Frame(Notice(0xF0, 0x1F, 0, 0)));
    ASSERT_EQ(Gauge(1).colour, GaugeColour::Red);
    ASSERT_EQ(Gauge(1).position, 300);
    ASSERT_EQ(Gauge(1).maximum, 300);
    const std::size_t before = Lines().size();
    Feed(1, Frame(Notice(c.stage, 6, c.value, c.total)));
    const auto texts = TextsSince(before);
    if (c.line) {
      EXPECT_EQ(texts, std::vector<std::string>{std::string("编程器 2 : ") + c.line}) << int(c.stage);
    } else {
      EXPECT_TRUE(texts.empty()) << int(c.stage);
    }
    EXPECT_EQ(Gauge(1).position, c.position) << int(c.stage);
    EXPECT_EQ(Gauge(1).maximum, c.maximum) << int(c.stage);
    EXPECT_EQ(Gauge(1).colour, c.turnsBlue ? GaugeColour::Blue : GaugeColour::Red) << int(c.stage);
    EXPECT_EQ(station->Core().Channel(1).Busy, 0) << "a notice never starts or ends a step";
  }
}

}  // namespace
}  // namespace tamselgp::app
