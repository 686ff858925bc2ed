/*
 * Exercises the receive path of a station with three units: bytes fed to a channel's port are held
 * until a frame is complete. A complete frame then goes to the handler for that channel's pending
 * operation, becomes a log line if it is a progress notice, or produces a packet-error report.
 * Each test starts from the fixture's identified channels and drives them with Feed, port faults
 * and supervision ticks. It then reads the channel state, gauge and log lines that the station
 * exposes. Log lines name a channel by its index plus one, so channel 0 writes as unit 1.
 */
#include <gtest/gtest.h>

#include "link_fixture.h"
#include "operations/step_budget.h"

namespace tamselgp::app {
using window::ControlId;
using window::GaugeColour;
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Frame;
using testing::Notice;
using testing::Reply;

class ReceivePathTest : public testing::LinkFixture {
 protected:
  void SetUp() override { StartIdentified(3); }

  /// Puts channel `c` in the middle of an erase, which an acknowledgement ends as passed.
  void Busy(int c) { Begin(operations::StartErase, c); }
};

TEST_F(ReceivePathTest, TwoFramesInOneChunkAreDispatchedInOrder) {
  const std::size_t before = Lines().size();
  // Both frames arrive in one Feed call, and their log lines must follow the order in the chunk,
  // so the receiver cannot stop after the first frame.
  Feed(0, Concat({Frame(Notice(0x10, 6, 0, 0)), Frame(Notice(0x20, 6, 0, 0))}));
  EXPECT_EQ(TextsSince(before), (std::vector<std::string>{"编程器 1 : Initial Programming Interface ....",
                                                          "编程器 1 : Chip Blank Checking...."}));
  EXPECT_EQ(station->Core().Channel(0).RxCount, 0) << "the trailer is not part of a frame and is not kept";
}

TEST_F(ReceivePathTest, FrameOverThreeChunksIsDispatchedOnTheThird) {
  Busy(1);
  const Bytes frame = Frame(Reply({0x06}));
  const int held = station->Core().Channel(1).RxCount;  // the trailer of the identify reply
  // Nine bytes arrive over two calls and are added to what was already held. The erase stays busy
  // because no frame is complete yet.
  Feed(1, Bytes(frame.begin(), frame.begin() + 4));
  Feed(1, Bytes(frame.begin() + 4, frame.begin() + 9));
  EXPECT_EQ(station->Core().Channel(1).RxCount, held + 9);
  EXPECT_EQ(station->Core().Channel(1).Busy, 1);
  // The last chunk completes the frame, so the erase reply reaches its handler, which clears Busy
  // and the pending code.
  Feed(1, Bytes(frame.begin() + 9, frame.end()));
  EXPECT_EQ(station->Core().Channel(1).Busy, 0) << "the reply reached its handler";
  EXPECT_EQ(station->Core().Channel(1).PendingCommand, link::PendingCode::Idle);
}

TEST_F(ReceivePathTest, TrailerBytesAreNotKept) {
  Feed(0, Frame(Notice(0x30, 6, 0, 0)));
  // After one complete notice nothing is held, so the next notice starts from an empty buffer and
  // logs only its own line.
  EXPECT_EQ(station->Core().Channel(0).RxCount, 0);
  const std::size_t before = Lines().size();
  Feed(0, Frame(Notice(0x70, 6, 0, 0)));
  EXPECT_EQ(TextsSince(before), std::vector<std::string>{"编程器 1 : Do Main Flash Verification...."});
}

TEST_F(ReceivePathTest, StrayByteOnAnIdleChannelCostsOneReportNotEveryLaterFrame) {
  const std::size_t before = Lines().size();
  const Bytes notice = Frame(Notice(0x10, 6, 0, 0));
  // The 0xC0 among the stray bytes closes them as one bad frame, which gives a single packet-error
  // line. Each notice after it must still log normally, so the receiver cannot stay out of step.
  Feed(0, {0x11, 0xC0, 0x22});
  Feed(0, notice);
  Feed(0, notice);
  Feed(0, notice);
  const std::string noticeLine = "编程器 1 : Initial Programming Interface ....";
  EXPECT_EQ(TextsSince(before),
            (std::vector<std::string>{"编程器 1 : 数据包错误！", noticeLine, noticeLine, noticeLine}));
}

TEST_F(ReceivePathTest, StrayDelimiterInTheGapBeforeAReplyFailsNothing) {
  Busy(0);
  const std::size_t before = Lines().size();
  // The junk before the reply, including a delimiter, must not end the pending erase as failed.
  // The reply still reaches the handler, and only its success line is logged.
  Feed(0, Concat({{0x05, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Frame(Reply({0x06}))}));
  EXPECT_EQ(station->Core().Channel(0).Busy, 0) << "the reply reached its handler";
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);
  EXPECT_EQ(TextsSince(before), std::vector<std::string>{"编程器 1 : Chip has been erased!"}) << "no failure line";
}

TEST_F(ReceivePathTest, DoubledOpeningDelimiterOnEveryChannel) {
  for (int c = 0; c < 3; ++c) {
    Busy(c);
    // An extra 0xC0 ahead of the frame leaves an empty span between delimiters, which every
    // channel must skip without losing the reply.
    Feed(c, Concat({{0xC0}, Frame(Reply({0x06}))}));
    EXPECT_EQ(station->Core().Channel(c).Busy, 0) << "channel " << c;
  }
}

TEST_F(ReceivePathTest, NoticeDuringATransferDoesNotAdvanceIt) {
  SelectPart("R7F701401xxxx");
  Begin(operations::StartProgramMain, 0);
  const std::uint16_t block = station->Core().Channel(0).BlockCounter;
  // A progress notice during a main-flash program leaves the step pending. It must not count as
  // the reply that moves the block counter or clears Busy.
  Feed(0, Frame(Notice(0x40, 6, 12, 100)));
  EXPECT_EQ(station->Core().Channel(0).Busy, 1);
  EXPECT_EQ(station->Core().Channel(0).PendingCommand, link::PendingCode::ProgramMain);
  EXPECT_EQ(station->Core().Channel(0).BlockCounter, block);
  EXPECT_EQ(Gauge(0).position, 14);
}

TEST_F(ReceivePathTest, FrameOnAnUnidentifiedChannelNeverReachesAHandler) {
  Busy(2);
  Writable().Engine().PrepareSearch(2, "COM5");  // searched again while its erase runs: not identified
  ASSERT_EQ(station->Core().Channel(2).Identified, 0);
  // Dispatch needs the channel to be identified, so the erase reply is dropped and the erase keeps
  // waiting.
  Feed(2, Frame(Reply({0x06})));
  EXPECT_EQ(station->Core().Channel(2).Busy, 1);
  EXPECT_EQ(station->Core().Channel(2).PendingCommand, link::PendingCode::Erase);
}

TEST_F(ReceivePathTest, ErrorOnOneChannelLeavesTheOthers) {
  const Bytes frame = Frame(Notice(0x10, 6, 0, 0));
  // Five bytes of a notice on every channel leave partial frames held. The error injected on port
  // 1 must clear only channel 1's buffer.
  for (int c = 0; c < 3; ++c) Feed(c, Bytes(frame.begin(), frame.begin() + 5));
  const int held0 = station->Core().Channel(0).RxCount;
  const int held2 = station->Core().Channel(2).RxCount;
  ASSERT_GE(held0, 5);
  ports[1].InjectReceiveError();
  EXPECT_EQ(station->Core().Channel(0).RxCount, held0);
  EXPECT_EQ(station->Core().Channel(1).RxCount, 0);
  EXPECT_EQ(station->Core().Channel(2).RxCount, held2);
}

TEST_F(ReceivePathTest, HangUpClosesAndForgetsTheUnitButKeepsThePendingCode) {
  Busy(1);
  // Only channel 1 is affected: its port closes and Identified and Busy are cleared. The hang-up
  // leaves the pending code at Erase.
  ports[1].HangUp();
  EXPECT_FALSE(ports[1].open);
  EXPECT_EQ(station->Core().Channel(1).Identified, 0);
  EXPECT_EQ(station->Core().Channel(1).Busy, 0);
  EXPECT_EQ(station->Core().Channel(1).PendingCommand, link::PendingCode::Erase);
  EXPECT_EQ(station->Core().Channel(0).Identified, 1);
  EXPECT_TRUE(ports[0].open);
}

TEST_F(ReceivePathTest, AHangUpNamesThePortWithTheSystemsReasonBusyOrIdle) {
  Busy(1);
  const std::size_t before = Lines().size();
  ports[2].HangUp("Resource temporarily unavailable");  // idle: a unit unplugged between operations
  // Lines follow hang-up order, port 2 shows as COM5 and port 1 as COM4, and only the busy channel
  // adds the failed-operation line after its port line.
  ports[1].HangUp("A device attached to the system is not functioning.");
  EXPECT_EQ(TextsSince(before),
            (std::vector<std::string>{
                "编程器 3 : Port \"COM5\" went away: Resource temporarily unavailable",
                "编程器 2 : Port \"COM4\" went away: A device attached to the system is not functioning.",
                "编程器 2 : Operation failed: the unit's port went away (hang-up)!",
            }));
}

TEST_F(ReceivePathTest, LateReplyOnAnIdleChannelWritesNothing) {
  const std::size_t before = Lines().size();
  // With no operation pending, a reply has no handler and produces no log line.
  Feed(0, Frame(Reply({0x15})));
  EXPECT_TRUE(TextsSince(before).empty());
}

TEST_F(ReceivePathTest, MalformedFrameEndsTheOperationAsFailed) {
  Busy(0);
  const std::size_t before = Lines().size();
  // The bytes between the delimiters form a malformed frame. With an erase pending, the packet
  // error also ends the erase, clearing Busy and turning the gauge red.
  Feed(0, Bytes{0xC0, 1, 2, 0xDB, 0x99, 3, 4, 5, 6, 7, 8, 0xC0});
  EXPECT_EQ(TextsSince(before), std::vector<std::string>{"编程器 1 : 数据包错误！"});
  EXPECT_EQ(station->Core().Channel(0).Busy, 0);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
}

TEST_F(ReceivePathTest, ShortFrameEndsTheOperationAsFailed) {
  Busy(0);
  const std::size_t before = Lines().size();
  // A seven-byte payload is rejected as a packet error, the same as a malformed frame.
  Feed(0, Frame(Bytes{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(TextsSince(before), std::vector<std::string>{"编程器 1 : 数据包错误！"});
}

TEST_F(ReceivePathTest, OnlyACompleteFrameReloadsTheWatchdogWithTheStepsBudget) {
  SelectPart("R7F701401xxxx");
  // Blank check starts on the identified channels and loads each watchdog with the step's budget.
  // The budget must exceed kWatchdogOnStart so the two loads can be told apart.
  station->Activate(ControlId::SpdBtnBlankChk);
  const int budget =
      operations::StepBudget(link::PendingCode::BlankCheck, station->Core().Chip(), station->Core().Settings());
  ASSERT_EQ(station->Core().Channel(0).ReplyWatchdog, budget);
  ASSERT_GT(budget, link::kWatchdogOnStart);
  const Bytes notice = Frame(Notice(0x20, 6, 0, 0));
  // kHeld marks a case where the watchdog must keep the value it had before the feed. Channel 3
  // never ran a step, so a frame there loads kWatchdogOnStart rather than a budget.
  constexpr int kHeld = -1;
  const struct {
    const char* name;
    Bytes bytes;
    int channel;
    int load;  // what the watchdog holds afterwards; kHeld: what it held before
  } cases[] = {
      {"a trailer byte", {0xFF}, 0, kHeld},
      {"line noise", {0x12, 0x00, 0xFF, 0x5A}, 0, kHeld},
      {"the first half of a frame", Bytes(notice.begin(), notice.begin() + 6), 0, kHeld},
      {"its second half completes it", Bytes(notice.begin() + 6, notice.end()), 0, budget},
      {"a progress notice", notice, 0, budget},
      {"a frame for discovery", notice, 2, budget},
      {"a frame on a channel that never ran a step", notice, 3, link::kWatchdogOnStart},
  };
  // Channel 2 is searched again, so its frames take the discovery path. A complete frame there
  // still reloads the budget.
  Writable().Engine().PrepareSearch(2, "COM5");  // searched again while its blank check runs: not identified
  ASSERT_EQ(station->Core().Channel(2).Identified, 0);
  for (const auto& c : cases) {
    // Ticking before each case lowers the watchdogs, so the ASSERT_NE ensures that a reload and a
    // hold give different results.
    Writable().Engine().SupervisionTick();  // the busy channels' watchdogs run down below their loads
    const int held = station->Core().Channel(c.channel).ReplyWatchdog;
    ASSERT_NE(held, c.load) << c.name;
    Feed(c.channel, c.bytes);
    EXPECT_EQ(station->Core().Channel(c.channel).ReplyWatchdog, c.load == kHeld ? held : c.load) << c.name;
  }
  EXPECT_EQ(station->Core().Channel(0).Busy, 1) << "a notice answers nothing";
}

TEST_F(ReceivePathTest, ATricklingUnitTimesOutWithinItsBudgetWhileNoticesKeepAStepAlive) {
  // Three blank checks: unit 1 trickles a byte every 2 s and never a frame, unit 2 reports its progress
  // every 2 s and answers late, unit 3 stays silent.
  SelectPart("R7F701401xxxx");
  station->Activate(ControlId::SpdBtnBlankChk);
  const int budget =
      operations::StepBudget(link::PendingCode::BlankCheck, station->Core().Chip(), station->Core().Settings());
  // 67 ticks of 30 ms is 2010 ms, close to the two seconds in the scenario.
  constexpr int kEveryTwoSeconds = 67;  // ticks of 30 ms
  const auto timedOut = [this](int c) {
    return station->Core().Channel(c).Busy == 0 && Lines().back().find("命令执行操作超时！") != std::string::npos;
  };
  int tick = 0;
  // The loop ends on the first check after channel 0 goes idle, so tick counts the ticks channel 0
  // lasted. The 3 * budget limit only bounds the loop if no timeout comes.
  for (; tick < 3 * budget && station->Core().Channel(0).Busy; ++tick) {
    if (tick % kEveryTwoSeconds == 0) {
      // A lone trailer byte is not a frame, so it never reloads channel 0's watchdog. Channel 1's
      // notice does reload its watchdog.
      Feed(0, {0xFF});
      Feed(1, Frame(Notice(0x20, 6, 0, 0)));
    }
    station->Core().SupervisionTick();
    if (station->Core().Channel(0).Busy == 0) {
      EXPECT_TRUE(timedOut(0));
    }
  }
  // tick equal to budget shows that channel 0 timed out after exactly its budget, as if nothing
  // had arrived.
  EXPECT_EQ(tick, budget) << "the trickle kept the step alive";
  EXPECT_EQ(station->Core().Channel(2).Busy, 0);
  // Channel 1's notices reload its watchdog every 67 ticks, so this holds only while the budget
  // exceeds 67 ticks.
  EXPECT_EQ(station->Core().Channel(1).Busy, 1) << "its frames keep it alive";

  for (; tick < 2 * budget; ++tick) {
    if (tick % kEveryTwoSeconds == 0) Feed(1, Frame(Notice(0x20, 6, 0, 0)));
    station->Core().SupervisionTick();
  }
  const std::size_t before = Lines().size();
  // Even after twice the budget, the late reply 0x06, 0x00 is handled as a blank result, because
  // the notices kept the step alive.
  Feed(1, Frame(Reply({0x06, 0x00})));
  EXPECT_EQ(TextsSince(before), std::vector<std::string>{"编程器 2 : Current Chip is blank!"});
  EXPECT_EQ(station->Core().Channel(1).Busy, 0);
  EXPECT_EQ(Gauge(1).colour, GaugeColour::Blue);
  int timeouts = 0;
  // Counting every timeout line in the log shows that channel 1 never timed out.
  for (const std::string& line : Lines()) timeouts += line.find("命令执行操作超时！") != std::string::npos;
  EXPECT_EQ(timeouts, 2) << "units 1 and 3";
}

TEST_F(ReceivePathTest, WorstCaseStuffedDataReplyIsReceived) {
  SelectPart("R7F701401xxxx");
  Writable().Chip().MainFlashKB = 4;  // a read of one block
  Begin(operations::StartReadMain, 0);
  // Every payload byte equals the delimiter, so each must be stuffed, which gives the longest
  // frame a one-block read reply can take.
  const Bytes reply = Reply(Bytes(link::kDataBlockLength, 0xC0));
  ASSERT_EQ(reply.size(), link::kDataReplyLength);
  const Bytes frame = Frame(reply);
  // The frame arrives in 4000-byte chunks, the last one shorter, so the receiver must hold one
  // frame across several calls.
  for (std::size_t at = 0; at < frame.size(); at += 4000) {
    Feed(0, Bytes(frame.begin() + at, frame.begin() + std::min(frame.size(), at + 4000)));
  }
  EXPECT_EQ(station->Core().Channel(0).Busy, 0) << "the reply reached its handler";
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);
  const auto& work = station->Core().Channel(0).WorkBuffer;
  // The work buffer must start with the reply bytes as they were before stuffing, which shows that
  // every escape was undone.
  EXPECT_TRUE(std::equal(reply.begin(), reply.end(), work.begin()));
}

}  // namespace
}  // namespace tamselgp::app
