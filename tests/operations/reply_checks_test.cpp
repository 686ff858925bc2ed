// Hostile units: replies of another form than their step's, length fields that disagree with their frame,
// units that restart, refuse in long replies, contradict the station's sums, answer twice or late, and
// completion notices that contradict the station. None of them may pass an operation, and each operation
// ends once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Le32;
using testing::Reply;

/// A verify-all or read-checksums reply as a unit sends it: its status byte, the flags and three sums.
Bytes SumsReply(std::uint8_t flags, std::uint8_t unitStatus = 6) {
  return Reply(Concat({{unitStatus, flags}, Le32(0x1111), Le32(0), Le32(0)}));
}

/// A reply whose payload length field says `declared` while `carried` payload bytes follow it.
Bytes LyingReply(std::uint16_t declared, std::size_t carried) {
  Bytes payload(carried, 0);
  if (carried > 0) payload[0] = 6;
  Bytes reply = Reply(payload);
  reply[6] = static_cast<std::uint8_t>(declared);
  reply[7] = static_cast<std::uint8_t>(declared >> 8);
  reply.resize(reply.size() - 2);
  testing::AppendCheckWord(reply);
  return reply;
}

class ReplyChecksTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    UseChip(16);  // four blocks of main flash
    sums.MainVerifySum = 0x1111;
  }

  /// An automatic sequence that passes on a blank chip: the channel is then held busy.
  void PassAuto(int channel) {
    BeginAuto(channel);
    Feed(channel, Reply({6, 0}));
    for (int block = 0; block < 4; ++block) Ack(channel, 6);
    Feed(channel, SumsReply(0));
    Quiet();  // the pass is told once the unit has kept quiet for a moment
  }

  bool AnyLine(int channel, std::string_view text) const {
    const std::vector<std::string> lines = Lines(channel);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) == 0; });
  }
};

/// The failure text of an acknowledgement where a step's data reply belongs.
std::string AckWhere(const std::string& step, int length) {
  return "An acknowledgement came where the " + step + "'s reply of " + std::to_string(length) +
         " data bytes was expected: the unit answered a request twice or out of step!";
}

/// The failure text of a reply of another length than the step's form.
std::string OtherWhere(const std::string& came, int length, const std::string& step, int expected) {
  return came + " of " + std::to_string(length) + " data bytes came where the " + step + "'s reply of " +
         std::to_string(expected) + " data bytes was expected!";
}

TEST_F(ReplyChecksTest, AReplyOfAnotherFormFailsTheStepAndShowsNoMadeUpValue) {
  struct Case {
    const char* name;
    ChannelStarter start;
    Bytes reply;
    const char* success;  // a line that only a passing step writes
    std::string failure;  // the operation's failure text
  };
  const Case cases[] = {
      {"verify, bare status 0", StartVerify, Reply({0}), "Chip Verify Success!", AckWhere("verification", 14)},
      {"verify, length 3 with its body", StartVerify, Reply({6, 0, 0}), "Chip Verify Success!",
       OtherWhere("A reply", 3, "verification", 14)},
      {"verify, length 3 and no body", StartVerify, LyingReply(3, 0), "Chip Verify Success!", "数据包错误！"},
      {"verify, length 14 and no body", StartVerify, LyingReply(14, 1), "Chip Verify Success!", "数据包错误！"},
      {"verify, an error code where the unit's status goes", StartVerify, SumsReply(0, 0xE7), "Chip Verify Success!",
       "Flash Sequencer Error!"},
      {"blank check, bare acknowledgement", StartBlankCheck, Reply({6}), "Current Chip is blank!",
       AckWhere("blank check", 2)},
      {"ext verify, bare status 0", StartExtVerify, Reply({0}), "Ext. Flash Verify Success!",
       AckWhere("extended flash verification", 6)},
      {"read checksums, bare acknowledgement", StartReadChecksum, Reply({6}), "Read CheckSum Success!",
       AckWhere("checksum read", 14)},
      {"read checksums, length 14 and no body", StartReadChecksum, LyingReply(14, 0), "Read CheckSum Success!",
       "数据包错误！"},
      {"option read, three bytes", StartOptionRead, Reply({6, 0x5A, 0}),
       "Read Chip Config Option Data as Below: ", OtherWhere("A reply", 3, "option read", 1024)},
  };
  int channel = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.ended.clear();
    const std::size_t from = reporter.lines.size();
    Begin(c.start, channel);
    Feed(channel, c.reply);
    ASSERT_EQ(reporter.ended.size(), 1u);
    EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
    EXPECT_EQ(reporter.ended[0].second.failure, c.failure);
    const std::vector<std::string> lines = LinesSince(from, channel);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.success)), 0);
    for (const std::string& line : lines) EXPECT_EQ(line.find("0x00000000"), std::string::npos) << line;
    EXPECT_EQ(Gauge(channel).colour, GaugeColour::Red);
    EXPECT_EQ(Ch(channel).Busy, 0);
    channel = (channel + 1) % link::kChannelCount;
  }
}

TEST_F(ReplyChecksTest, AReadBlockWithoutItsDataFailsAndLeavesTheImageAsItWas) {
  const Bytes full(link::kDataBlockLength, 0xA7);
  for (const Bytes& shortBlock : {Reply({6}), Reply({0}), Reply(Bytes(16, 0xA7)), Reply(Bytes(4095, 0xA7))}) {
    std::fill_n(images->MainFlashImage.begin(), 16 * 1024, std::uint8_t{0x3C});
    const image::ImageBytes before = images->MainFlashImage;
    reporter.ended.clear();
    reporter.areasRead.clear();
    Begin(StartReadMain, 0);
    Feed(0, Reply(full));
    Feed(0, shortBlock);
    ASSERT_EQ(reporter.ended.size(), 1u) << shortBlock.size();
    EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
    EXPECT_EQ(Sent(0).size(), 2u) << "no further block is asked for";
    EXPECT_TRUE(images->MainFlashImage == before) << shortBlock.size();
    EXPECT_TRUE(reporter.areasRead.empty());
    EXPECT_FALSE(AnyLine(0, "Main Data has bee read out!"));
    ports[0].writes.clear();
  }
}

TEST_F(ReplyChecksTest, ADuplicatedBlockAcknowledgementFailsTheTransferInsteadOfRunningAhead) {
  // The unit answers block 0 twice, back to back: the second answer cannot be block 1's, which was sent
  // only when the first came. Taken as block 1's, the transfer would pass with its last block unanswered.
  const struct {
    const char* name;
    std::function<void(int)> start;
    OperationKind kind;
  } transfers[] = {
      {"program", [this](int c) { Begin(StartProgramMain, c); }, OperationKind::Program},
      {"download",
       [this](int c) {
         Begin(StartDownload, c);
         Ack(c);  // the configuration
       },
       OperationKind::Download},
  };
  for (const auto& transfer : transfers) {
    SCOPED_TRACE(transfer.name);
    reporter.ended.clear();
    ports[1].writes.clear();
    transfer.start(1);
    const std::size_t sentBefore = Sent(1).size();
    FeedTogether(1, {Reply({6}), Reply({6})});
    ASSERT_EQ(reporter.ended.size(), 1u);
    EXPECT_EQ(reporter.ended[0].second.kind, transfer.kind);
    EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
    EXPECT_EQ(reporter.ended[0].second.failure, "The unit answered one request twice!");
    EXPECT_EQ(Sent(1).size(), sentBefore + 1) << "block 1 went out once, and nothing after it";
    EXPECT_EQ(Gauge(1).colour, GaugeColour::Red);
    // The unit's late answer to block 1 finds the channel idle and changes nothing.
    Ack(1, 0xE1);
    EXPECT_EQ(reporter.ended.size(), 1u);
    EXPECT_EQ(Gauge(1).colour, GaugeColour::Red);
  }
  EXPECT_EQ(engine.DownloadOkCount(), 0);
}

TEST_F(ReplyChecksTest, RepliesInSeparateEventsStillDriveATransferBlockByBlock) {
  Begin(StartProgramMain, 2);
  for (int block = 0; block < 4; ++block) Ack(2, 6);
  Quiet();
  ASSERT_EQ(reporter.ended.size(), 1u);
  EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Passed);
  // A progress notice beside a reply in one event is no second reply.
  Begin(StartProgramMain, 3, StartRule::Sequence::Stop);
  const Bytes notice = {0xFD, 0x40, 0x06, 0x01, 0x00, 0x04, 0x00, 0xB8};
  FeedTogether(3, {Reply({6}), notice});
  EXPECT_EQ(Ch(3).Busy, 1);
  EXPECT_EQ(reporter.ended.size(), 1u);
}

TEST_F(ReplyChecksTest, AContradictingVerifyReplyAfterAPassedAutoChangesNothing) {
  // One operation, one outcome: the automatic sequence passed on the unit's first answer and the unit kept
  // quiet, so the record, the pane and the gauge say passed; a later, contradicting answer only releases
  // the channel.
  PassAuto(4);
  ASSERT_EQ(reporter.ended.size(), 1u);
  EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Passed);
  EXPECT_EQ(Ch(4).Busy, 1);
  Feed(4, SumsReply(0x01));
  EXPECT_EQ(reporter.ended.size(), 1u);
  EXPECT_FALSE(AnyLine(4, "Chip Verify Failed!"));
  EXPECT_EQ(Gauge(4).colour, GaugeColour::Blue);
  EXPECT_EQ(Ch(4).Busy, 0) << "the channel is free for the next chip";
}

TEST_F(ReplyChecksTest, ADamagedFrameAfterAPassLeavesTheGaugeBlue) {
  // The pane notes the damaged frame, but an outcome already told keeps its colour: held after a passed
  // automatic sequence, and idle after a passed erase.
  PassAuto(5);
  Begin(StartErase, 6);
  Ack(6, 6);
  Quiet();
  ASSERT_EQ(reporter.ended.size(), 2u);
  for (int channel : {5, 6}) {
    SCOPED_TRACE(channel);
    Feed(channel, Bytes{0x01, 0x02, 0x03});  // decodes to three bytes: a malformed frame
    EXPECT_EQ(Lines(channel).back(), "数据包错误！");
    EXPECT_EQ(Gauge(channel).colour, GaugeColour::Blue);
  }
  EXPECT_EQ(reporter.ended.size(), 2u);
  EXPECT_EQ(Ch(5).Busy, 1) << "the hold after the pass goes on";
}

TEST_F(ReplyChecksTest, AUnitThatRestartsMidOperationFailsItAndReturnsToDiscovery) {
  const struct {
    const char* name;
    Bytes frame;
    const char* failure;
  } restarts[] = {
      {"its identity", testing::IdentifyReply("TamselGP8800 V2.08"),
       "The unit sent its identity: it restarted during the main flash programming!"},
      // Bytes 8 and 9 of the identity read 0, 0: no mismatch flags, were it taken as a verification.
      {"its boot-mode identity", testing::IdentifyReply("TamselBoot", {'W', 'M'}),
       "The unit sent its boot-mode identity: it restarted during the main flash programming and waits for "
       "firmware!"},
  };
  int channel = 0;
  for (const auto& restart : restarts) {
    SCOPED_TRACE(restart.name);
    reporter.ended.clear();
    Begin(StartProgramMain, channel);
    Ack(channel, 6);
    Feed(channel, restart.frame);  // where block 1's acknowledgement belongs
    Quiet();
    ASSERT_EQ(reporter.ended.size(), 1u);
    EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
    EXPECT_EQ(reporter.ended[0].second.failure, restart.failure);
    EXPECT_EQ(Sent(channel).size(), 2u) << "no block goes to a unit that lost its state";
    EXPECT_EQ(Ch(channel).Identified, 0) << "its frames go to discovery until a search finds it";
    EXPECT_EQ(Gauge(channel).colour, GaugeColour::Red);
    ++channel;
  }
  // The identity where the verification's flags belong fails the verification, not passes it.
  reporter.ended.clear();
  Begin(StartVerify, channel);
  Feed(channel, testing::IdentifyReply("TamselGP8800"));
  ASSERT_EQ(reporter.ended.size(), 1u);
  EXPECT_EQ(reporter.ended[0].second.failure, "The unit sent its identity: it restarted during the verification!");
}

TEST_F(ReplyChecksTest, ALongReplyWithAnErrorCodeInByte8IsARefusalOnEveryStep) {
  // A reply of 14 bytes carrying "Program Error!" where an acknowledgement, the blank check's flags or the
  // checksums belong: the unit refused, whatever the rest of the bytes would read as.
  const Bytes refusal = Reply(Concat({{0xE2, 0}, Le32(0), Le32(0), Le32(0)}));
  const struct {
    const char* name;
    std::function<void(int)> start;
    const char* success;
  } steps[] = {
      {"download block",
       [this](int c) {
         Begin(StartDownload, c);
         Ack(c);
       },
       "Download Success!"},
      {"blank check", [this](int c) { Begin(StartBlankCheck, c); }, "Current Chip is blank!"},
      {"erase", [this](int c) { Begin(StartErase, c); }, "Chip has been erased!"},
      {"program block", [this](int c) { Begin(StartProgramMain, c); }, "Programming Success!"},
      {"checksum read", [this](int c) { Begin(StartReadChecksum, c); }, "Read CheckSum Success!"},
      {"option write", [this](int c) { Begin(StartOptionWrite, c); }, "Write Chip Option and Config Success!"},
  };
  int channel = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    reporter.ended.clear();
    step.start(channel);
    Feed(channel, refusal);
    Quiet();
    ASSERT_EQ(reporter.ended.size(), 1u);
    EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
    EXPECT_EQ(reporter.ended[0].second.failure, "Program Error!");
    EXPECT_FALSE(AnyLine(channel, step.success));
    ++channel;
  }
  EXPECT_EQ(engine.DownloadOkCount(), 0);
}

TEST_F(ReplyChecksTest, TheStationsOwnSumsOutrankTheUnitsFlags) {
  settings.ProgramDataFlash = true;
  UseChip(16, 0, 8);
  sums.DataVerifySum = 0x2222;
  const Bytes blankChip = Concat({Le32(0xFFFFFFFF), Le32(0), Le32(0xFFFFFFFF)});
  const struct {
    const char* name;
    std::function<void(int)> start;
    Bytes reply;
    std::vector<std::string> failure;
  } cases[] = {
      {"verify: flags 0, sums of a blank chip",
       [this](int c) { Begin(StartVerify, c); },
       Reply(Concat({{6, 0}, blankChip})),
       {"Main Flash CheckSum Error,Chip=0xFFFFFFFF,Buffer=0x00001111!",
        "Data Flash CheckSum Error,Chip=0xFFFFFFFF,Buffer=0x00002222!"}},
      {"verify: only the data flash differs",
       [this](int c) { Begin(StartVerify, c); },
       Reply(Concat({{6, 0}, Le32(0x1111), Le32(0), Le32(0x2223)})),
       {"Data Flash CheckSum Error,Chip=0x00002223,Buffer=0x00002222!"}},
      {"data verify: 0x06 but another sum",
       [this](int c) { Begin(StartDataVerify, c); },
       Reply(Concat({{6, 0}, Le32(0x2220)})),
       {"Data Flash CheckSum Error,Chip=0x00002220,Buffer=0x00002222!"}},
      {"checksum read of a chip that does not hold the images",
       [this](int c) {
         sources.ObjectLoaded = true;
         Begin(StartReadChecksum, c);
       },
       Reply(Concat({{6, 0}, Le32(0x1111), Le32(0), Le32(0xFFFF)})),
       {"Data Flash CheckSum Error,Chip=0x0000FFFF,Buffer=0x00002222!"}},
  };
  int channel = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reporter.ended.clear();
    c.start(channel);
    Feed(channel, c.reply);
    Quiet();
    ASSERT_EQ(reporter.ended.size(), 1u);
    EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
    std::string failure;
    for (const std::string& line : c.failure) failure += (failure.empty() ? "" : "; ") + line;
    EXPECT_EQ(reporter.ended[0].second.failure, failure);
    EXPECT_FALSE(AnyLine(channel, "Chip Verify Success!"));
    EXPECT_FALSE(AnyLine(channel, "Read CheckSum Success!"));
    EXPECT_EQ(Gauge(channel).colour, GaugeColour::Red);
    ++channel;
  }
  // Without images loaded the checksum read only shows what the chip holds.
  sources.ObjectLoaded = false;
  reporter.ended.clear();
  Begin(StartReadChecksum, channel);
  Feed(channel, Reply(Concat({{6, 0}, blankChip})));
  Quiet();
  ASSERT_EQ(reporter.ended.size(), 1u);
  EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Passed);
  EXPECT_TRUE(AnyLine(channel, "Read CheckSum Success!"));
}

TEST_F(ReplyChecksTest, AReplyMoreThanTheUnitWasAskedForFailsThePassItFollows) {
  // The unit acknowledges block 1 twice, in events of their own, then answers every request once: the
  // station runs one block ahead, and the unit's answer to the last block comes after the station's last.
  Begin(StartDownload, 0);
  Ack(0);
  Ack(0);
  Ack(0);  // a copy of block 0's acknowledgement, in a later event
  while (Ch(0).Busy) Ack(0);
  EXPECT_TRUE(reporter.ended.empty()) << "the pass waits for the unit to keep quiet";
  Ack(0);  // the unit's answer to the last block
  Quiet();
  ASSERT_EQ(reporter.ended.size(), 1u);
  EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);
  EXPECT_EQ(reporter.ended[0].second.failure, "The unit answered one request twice!");
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  EXPECT_FALSE(AnyLine(0, "Download Success!"));
  EXPECT_EQ(engine.DownloadOkCount(), 0);
  EXPECT_NE(Sent(0).back().Code(), link::kCmdRestart) << "a download that failed is not restarted";

  // In an automatic sequence the surplus acknowledgement meets the verification.
  BeginAuto(1);
  Feed(1, Reply({6, 0}));
  Ack(1);
  Ack(1);  // block 0 twice
  while (Ch(1).PendingCommand == link::PendingCode::ProgramMain) Ack(1);
  Ack(1);  // the last block's acknowledgement, where the verification's reply belongs
  Quiet();
  ASSERT_EQ(reporter.ended.size(), 2u);
  EXPECT_EQ(reporter.ended[1].second.result, OperationResult::Failed);
  EXPECT_EQ(reporter.ended[1].second.failure,
            "An acknowledgement came where the verification's reply of 14 data bytes was expected: the unit "
            "answered a request twice or out of step!");

  // A single request answered twice: the copy comes within the quiet moment after the pass.
  Begin(StartErase, 2);
  Ack(2, 6);
  Ticks(kConfirmTicks - 1);
  Ack(2, 6);
  Quiet();
  ASSERT_EQ(reporter.ended.size(), 3u);
  EXPECT_EQ(reporter.ended[2].second.result, OperationResult::Failed);
  EXPECT_EQ(Gauge(2).colour, GaugeColour::Red);
}

TEST_F(ReplyChecksTest, ACompletionNoticeNeverOverturnsTheStationsVerdict) {
  const Bytes unitPassed = testing::Notice(0xF0, 0x06, 0, 0);
  // A verification the station failed; the unit says the chip passed.
  Begin(StartVerify, 0);
  Feed(0, SumsReply(0x01));
  ASSERT_EQ(Gauge(0).colour, GaugeColour::Red);
  Feed(0, unitPassed);
  Feed(0, testing::Notice(0x70, 0x06, 0, 0));  // a progress notice repaints nothing either
  Feed(0, unitPassed);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  EXPECT_EQ(Ch(0).OkCount, 0);
  EXPECT_EQ(Ch(0).NgCount, 1) << "the chip counts once, as the station judged it";
  EXPECT_FALSE(AnyLine(0, "Progrmming Completed : Successed !"));
  EXPECT_TRUE(AnyLine(0, "Progrmming Completed : Failed : the unit reports success, but the station failed"));
  ASSERT_EQ(reporter.ended.size(), 1u);
  EXPECT_EQ(reporter.ended[0].second.result, OperationResult::Failed);

  // A notice ahead of the station's verdict waits for it.
  BeginAuto(1);
  Feed(1, Reply({6, 0}));
  for (int block = 0; block < 4; ++block) Ack(1, 6);
  Feed(1, unitPassed);
  EXPECT_EQ(Ch(1).OkCount + Ch(1).NgCount, 0);
  Feed(1, Reply(Concat({{6, 0}, Le32(0xBAD), Le32(0), Le32(0)})));  // the chip does not hold the image
  EXPECT_EQ(Ch(1).NgCount, 1);
  EXPECT_EQ(Ch(1).OkCount, 0);
  EXPECT_EQ(Gauge(1).colour, GaugeColour::Red);

  // The honest course: the sequence passes, then the unit reports the chip.
  PassAuto(2);
  Feed(2, unitPassed);
  EXPECT_EQ(Ch(2).OkCount, 1);
  EXPECT_EQ(Gauge(2).colour, GaugeColour::Blue);
  EXPECT_TRUE(AnyLine(2, "OK=1, NG=0."));
}

TEST_F(ReplyChecksTest, AUnitHeldAfterItsPassIsNotStartedAndSaysSo) {
  PassAuto(3);
  ASSERT_EQ(Ch(3).Busy, 1);
  ASSERT_EQ(Gauge(3).position, Gauge(3).maximum);
  const std::size_t from = reporter.lines.size();
  const int channels[] = {3, 4};
  engine.Start(channels, StartAutoProgram, {.busy = StartRule::Busy::Skip, .sequence = StartRule::Sequence::Run});
  EXPECT_EQ(LinesSince(from, 3), std::vector<std::string>{"Not started: the unit is still held after its last chip "
                                                          "passed; press again once it is released!"});
  EXPECT_EQ(Gauge(3).position, 0) << "the gauge no longer shows the last pass as this press's";
  EXPECT_EQ(Sent(3).size(), 6u) << "nothing was sent to the held unit";
  EXPECT_EQ(Ch(4).PendingCommand, link::PendingCode::BlankCheck);
}

}  // namespace
}  // namespace tamselgp::operations
