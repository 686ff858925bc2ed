// How each operation on a channel ends, as the engine tells its reporter: once, with the operation's kind,
// its result and the failure text the channel showed.
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Le32;
using testing::Reply;

// Builds a 14-byte verification payload: status 0, the mismatch flags, the chip's main flash sum
// in little-endian order, then two zero sums. A flags byte of 0x01 marks a main flash mismatch.
Bytes VerifyReply(std::uint8_t flags, std::uint32_t main = 0) {
  return Reply(Concat({{0, flags}, Le32(main), Le32(0), Le32(0)}));
}

/// A reply whose check word does not match its bytes.
Bytes Garbled() {
  // Any reply works, because only the check word at its end is damaged. XORing the last byte with
  // a nonzero value always changes it, so the check word no longer matches.
  Bytes reply = Reply({0x00});
  reply.back() ^= 0x5A;
  return reply;
}

class OperationOutcomeTest : public testing::EngineFixture {
 protected:
  void SetUp() override { UseChip(16); }  // four blocks of main flash

  // Sends one acknowledgement per block. The engine sends each block only after the previous one
  // is answered, so this walks a transfer forward block by block.
  void AckBlocks(int channel, int count) {
    for (int i = 0; i < count; ++i) Ack(channel);
  }
};

// One scenario: `run` drives a channel from its start to its end, and the other fields are the
// outcome the reporter must hear for that channel.
struct OutcomeCase {
  const char* name;
  std::function<void(int channel)> run;
  OperationKind kind;
  OperationResult result;
  std::string failure;
};

TEST_F(OperationOutcomeTest, EachOperationEndsOnceWithItsKindResultAndFailureText) {
  // This is the buffer's main flash sum, which appears as `Buffer=` in the verify failure texts
  // below.
  sums.MainVerifySum = 0x00001111;
  const OutcomeCase cases[] = {
      {"download passes",
       [this](int c) {
         Begin(StartDownload, c);
         // One acknowledgement for the configuration, then one for each of the four main flash
         // blocks.
         AckBlocks(c, 1 + 4);
         // The pass is told only after the unit stays quiet. The restart reply that follows must
         // not open a second outcome.
         Quiet();
         Ack(c);  // the restart's reply meets the idle channel
       },
       OperationKind::Download, OperationResult::Passed, ""},
      {"download refused",
       [this](int c) {
         Begin(StartDownload, c);
         // A status other than the success byte refuses the first step, and the failure text is
         // that status's text.
         Ack(c, 0x45);
       },
       OperationKind::Download, OperationResult::Failed, "命令执行错误!"},
      {"blank check finds data",
       [this](int c) {
         Begin(StartBlankCheck, c);
         Feed(c, Reply({0x15}));
       },
       OperationKind::BlankCheck, OperationResult::Failed, "Chip is not blank!"},
      {"erase passes",
       [this](int c) {
         Begin(StartErase, c);
         Ack(c, 0x06);
       },
       OperationKind::Erase, OperationResult::Passed, ""},
      {"verify mismatch names the area, not the closing line",
       [this](int c) {
         Begin(StartVerify, c);
         // The flags mark main flash. The failure text gives the chip's sum 0xABCD next to the
         // buffer's 0x1111, not a closing summary line.
         Feed(c, VerifyReply(0x01, 0xABCD));
       },
       OperationKind::Verify, OperationResult::Failed, "Main Flash CheckSum Error,Chip=0x0000ABCD,Buffer=0x00001111!"},
      {"a garbled reply fails with its status text",
       [this](int c) {
         Begin(StartErase, c);
         Feed(c, Garbled());
       },
       OperationKind::Erase, OperationResult::Failed, "操作失败！错误代码: 035"},
      {"a frame too short to be a reply fails with its status text",
       [this](int c) {
         Begin(StartBlankCheck, c);
         Feed(c, Bytes{0x01, 0x02, 0x03});
       },
       OperationKind::BlankCheck, OperationResult::Failed, "数据包错误！"},
      {"a silent unit times out",
       [this](int c) {
         Begin(StartProgramMain, c);
         // With no reply for a full start watchdog, the outcome is TimedOut rather than Failed.
         Ticks(link::kWatchdogOnStart);
       },
       OperationKind::Program, OperationResult::TimedOut, "命令执行操作超时！"},
      {"auto passes at the verification and is released quietly",
       [this](int c) {
         BeginAuto(c);
         // The blank check reports data, so the sequence erases the chip before it programs.
         Feed(c, Reply({6, 0x01}));  // not blank: erased first
         Ack(c);
         AckBlocks(c, 4);
         Feed(c, VerifyReply(0, 0x00001111));
         // After the pass the channel is held. Letting the watchdog lapse releases it without a
         // second outcome, which the single `ended` entry checks.
         Ticks(link::kWatchdogOnStart);
       },
       OperationKind::Auto, OperationResult::Passed, ""},
      {"auto fails at the erase, not at the chip that was not blank",
       [this](int c) {
         BeginAuto(c);
         Feed(c, Reply({6, 0x01}));
         // The not-blank answer only branches to the erase; the refusal of that erase is what
         // fails the sequence.
         Ack(c, 0xE1);
       },
       OperationKind::Auto, OperationResult::Failed, "Erase Error!"},
      {"auto verify mismatch",
       [this](int c) {
         BeginAuto(c);
         // The chip is blank, so no erase is asked for and the next four acknowledgements answer
         // the program blocks.
         Feed(c, Reply({6, 0}));
         AckBlocks(c, 4);
         Feed(c, VerifyReply(0x01, 0x2222));
       },
       OperationKind::Auto, OperationResult::Failed, "Main Flash CheckSum Error,Chip=0x00002222,Buffer=0x00001111!"},
      {"read passes",
       [this](int c) {
         Begin(StartReadMain, c);
         // Four full data blocks cover the 16 KiB chip, and the read passes on the last one.
         for (int block = 0; block < 4; ++block) Feed(c, Reply(Bytes(link::kDataBlockLength, 0x5C)));
       },
       OperationKind::Read, OperationResult::Passed, ""},
      {"a reset abandons the operation, once",
       [this](int c) {
         Begin(StartOptionWrite, c);
         engine.ResetChannel(c, "the unit's port went away");
         // A second reset finds no open outcome. The single outcome keeps the first reason as its
         // failure text.
         engine.ResetChannel(c, "again");
       },
       OperationKind::OptionWrite, OperationResult::Failed, "the unit's port went away"},
  };
  // Each case runs on the next channel and wraps at the channel count, so a case never meets the
  // previous case's channel state.
  int channel = 0;
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.began.clear();
    reporter.ended.clear();
    c.run(channel);
    // Lets any pass that waits for the unit to keep quiet be told before the counts are checked.
    Quiet();
    // Exactly one begin and one end per case. A duplicate, such as from a second reset, would fail
    // here.
    ASSERT_EQ(reporter.began.size(), 1u);
    EXPECT_EQ(reporter.began[0].first, channel);
    EXPECT_EQ(reporter.began[0].second, c.kind);
    ASSERT_EQ(reporter.ended.size(), 1u);
    EXPECT_EQ(reporter.ended[0].first, channel);
    EXPECT_EQ(reporter.ended[0].second.kind, c.kind);
    EXPECT_EQ(reporter.ended[0].second.result, c.result);
    EXPECT_EQ(reporter.ended[0].second.failure, c.failure);
    channel = (channel + 1) % link::kChannelCount;
  }
}

TEST_F(OperationOutcomeTest, AFailedOperationStaysRedWhenTheLateReplyComes) {
  const std::pair<const char*, std::function<void(int)>> failures[] = {
      {"a damaged frame before the real reply",
       [this](int c) {
         // A frame too short to be a reply fails the erase before the unit's real reply comes.
         Feed(c, Bytes{0x01, 0x02, 0x03});
       }},
      {"a time-out before the reply", [this](int) { Ticks(1000); }},
  };
  int channel = 0;
  for (const auto& [name, fail] : failures) {
    SCOPED_TRACE(name);
    Begin(StartErase, channel);
    fail(channel);
    // The failure must already be shown before the late reply, so the check after it tests that
    // the reply cannot repaint the gauge.
    ASSERT_EQ(reporter.gauges[channel].colour, GaugeColour::Red);
    Ack(channel, 0x06);  // the unit's own reply: it erased the chip
    EXPECT_EQ(reporter.gauges[channel].colour, GaugeColour::Red) << "the operation was reported failed";
    // The late reply also leaves the channel free.
    EXPECT_EQ(Ch(channel).Busy, 0);
    ++channel;
  }
  // A late reply on a passed channel, once its pass is told, leaves it as it was.
  Begin(StartErase, channel);
  Ack(channel, 0x06);
  Quiet();
  // This copy comes after `Quiet()` has told the pass. A copy inside the quiet moment would fail
  // the erase instead.
  Ack(channel, 0x06);
  EXPECT_EQ(reporter.gauges[channel].colour, GaugeColour::Blue);
  // Three outcomes in all, two failures and the pass, so neither late reply added one.
  EXPECT_EQ(reporter.ended.size(), 3u);
}

TEST_F(OperationOutcomeTest, ALostLineShowsTheFailureOnlyWhileTheOutcomeIsOpen) {
  Begin(StartProgramMain, 0);
  const std::size_t before = reporter.lines.size();
  // The hang-up comes while the program operation is still open, so its failure is written to the
  // pane and the gauge is filled red.
  engine.OnHangUp(0);
  EXPECT_EQ(LinesSince(before, 0), std::vector<std::string>{"Operation failed: the unit's port went away (hang-up)!"});
  EXPECT_EQ(reporter.gauges[0].colour, GaugeColour::Red);
  EXPECT_EQ(reporter.gauges[0].position, reporter.gauges[0].maximum);

  // After a passed Auto the channel stays busy, but its chip passed: a lost line then shows nothing.
  BeginAuto(1);
  Feed(1, Reply({6, 0}));
  AckBlocks(1, 4);
  // The verify sum matches the buffer's, so the sequence passes and the channel stays held.
  Feed(1, VerifyReply(0, sums.MainVerifySum));
  ASSERT_EQ(Ch(1).Busy, 1);
  const std::size_t passed = reporter.lines.size();
  // The hang-up comes after the outcome was told, so it writes no line and leaves the gauge blue.
  engine.OnHangUp(1);
  EXPECT_TRUE(LinesSince(passed, 1).empty());
  EXPECT_EQ(reporter.gauges[1].colour, GaugeColour::Blue);

  // A rescan is the operator's own doing: quiet.
  Begin(StartErase, 2);
  const std::size_t rescan = reporter.lines.size();
  // A rescan writes nothing to the pane, yet the operation still ends with the reset's reason as
  // its failure.
  engine.ResetChannel(2, "the channels were reset by a rescan");
  EXPECT_TRUE(LinesSince(rescan, 2).empty());
  EXPECT_EQ(reporter.ended.back().second.failure, "the channels were reset by a rescan");
}

TEST_F(OperationOutcomeTest, ADownloadRestartingABusyChannelEndsWhatRanAndBeginsANewOperation) {
  const std::pair<const char*, std::function<void(int)>> running[] = {
      {"a download",
       [this](int c) {
         Begin(StartDownload, c);
         Ack(c);  // now in the main flash blocks
       }},
      {"an erase", [this](int c) { Begin(StartErase, c); }},
  };
  int channel = 0;
  for (const auto& [name, start] : running) {
    SCOPED_TRACE(name);
    reporter.began.clear();
    reporter.ended.clear();
    start(channel);
    // Records the running operation's kind at its begin, so the interrupted outcome can be checked
    // against it.
    const OperationKind interrupted = reporter.began.at(0).second;
    // A download on a busy channel restarts it instead of skipping it. That ends the running
    // operation first, then begins the download.
    Begin(StartDownload, channel);
    AckBlocks(channel, 1 + 4);
    Quiet();
    ASSERT_EQ(reporter.began.size(), 2u);
    ASSERT_EQ(reporter.ended.size(), 2u) << "the operation the download cut short ends too";
    EXPECT_EQ(reporter.ended[0].second.kind, interrupted);
    EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
    EXPECT_EQ(reporter.ended[0].second.failure, "a download restarted the channel before the operation ended");
    EXPECT_EQ(reporter.ended[1].second.kind, OperationKind::Download);
    EXPECT_EQ(reporter.ended[1].second.result, OperationResult::Passed);
    ++channel;
  }
}

TEST_F(OperationOutcomeTest, KindNamesAsTheRecordWritesThem) {
  // A blank check pending with the auto flag set names the automatic sequence. The same code
  // without the flag names the plain blank check.
  EXPECT_EQ(OperationKindName(KindOfOperation(link::PendingCode::BlankCheck, true)), "auto");
  EXPECT_EQ(OperationKindName(KindOfOperation(link::PendingCode::BlankCheck, false)), "blank-check");
  EXPECT_EQ(OperationKindName(KindOfOperation(link::PendingCode::OptionRead, false)), "option-read");
  EXPECT_EQ(OperationKindName(KindOfOperation(link::PendingCode::FirmwareUpgrade, false)), "firmware");
  EXPECT_EQ(OperationResultName(OperationResult::TimedOut), "timed-out");
}

}  // namespace
}  // namespace tamselgp::operations
