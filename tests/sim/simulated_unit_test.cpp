/*
 * Drives a SimulatedUnit directly and judges its output through the station's own receive path.
 * Decoded runs each write through ReceiveChunk and DecodeFrame the way the station does, keeping
 * frames that decode and counting malformed ones. Each test sets UnitBehaviour faults (boot mode,
 * wrong identity, silence, noise, chunking, garbage frames, a spoilt check word, hanging up) and
 * usually compares the result with a clean unit. The last test parses command-line fault strings
 * into per-unit behaviours.
 */
#include "sim/simulated_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "link/frame_codec.h"
#include "link/identity.h"
#include "link/receive_buffer.h"
#include "support/link_frames.h"

namespace tamselgp::sim {
namespace {

using testing::Concat;
using testing::Frame;

// These bytes are used as wire bytes as they stand, whereas Request output is passed through Frame
// first.
const Bytes kIdentify(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end());

/// What the station's receive path makes of what the unit wrote: the messages of the frames that decode
/// and, in `malformed`, how many frames it reports as malformed.
std::vector<Bytes> Decoded(const std::vector<Bytes>& writes, int* malformed = nullptr) {
  // Each call gets a new channel, so no partial frame carries over from an earlier call. All
  // writes within one call share the channel, so a frame split across writes is joined.
  auto channel = std::make_unique<link::ProgrammerChannel>();
  std::vector<Bytes> messages;
  for (const Bytes& write : writes) {
    link::ReceiveChunk(*channel, write, [&](std::size_t frameLength) {
      std::size_t inLength = frameLength;
      // The output buffer is sized to the work buffer for decoding, then trimmed to the decoded
      // length.
      Bytes out(link::kWorkBufferSize);
      std::size_t outLength = 0;
      const std::uint8_t status = link::DecodeFrame(channel->FrameBuffer, inLength, out, outLength);
      out.resize(outLength);
      if (status == link::kStatusOk) messages.push_back(out);
      if (status == link::kStatusMalformedFrame && malformed) ++*malformed;
    });
  }
  return messages;
}

/// A request with a correct (or spoilt) check word.
Bytes Request(std::uint8_t code, bool spoil = false) {
  // Ten request bytes, with the command code first, before the check word.
  Bytes request = {code, 0, 0, 80, 0, 0, 2, 0, 0, 0};
  testing::AppendCheckWord(request);
  // Flipping the lowest bit of the last byte makes the check word disagree with the message.
  if (spoil) request.back() ^= 1;
  return request;
}

TEST(SimulatedUnitTest, IdentifyReplyIsAcceptedByTheStationsMatcher) {
  SimulatedUnit unit;
  const auto messages = Decoded(unit.Receive(kIdentify));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(link::CheckReply(messages[0]), link::kStatusOk) << "a data reply with a good check word";
  link::IdentityField field = link::ExpectedIdentityField();
  // MatchIdentity returns 0 when the reply holds the expected identity text.
  EXPECT_EQ(link::MatchIdentity(messages[0], field, link::kIdentityTextOffset), 0);
  EXPECT_EQ(link::FieldText(field), kUnitIdentity);
  EXPECT_TRUE(unit.Identified());
  EXPECT_EQ(unit.Counters().identifyRequests, 1);
}

TEST(SimulatedUnitTest, BootAndWrongIdentityReplies) {
  UnitBehaviour boot;
  boot.boot = true;
  UnitBehaviour wrong;
  wrong.wrongIdentity = true;
  SimulatedUnit bootUnit(boot);
  SimulatedUnit wrongUnit(wrong);
  const Bytes bootReply = Decoded(bootUnit.Receive(kIdentify)).at(0);
  const Bytes wrongReply = Decoded(wrongUnit.Receive(kIdentify)).at(0);
  link::IdentityField field = link::ExpectedIdentityField();
  EXPECT_NE(link::MatchIdentity(bootReply, field, link::kIdentityTextOffset), 0);
  EXPECT_EQ(link::MatchIdentityOrBoot(bootReply, field, link::kIdentityTextOffset), 0);
  EXPECT_EQ(link::MatchIdentityOrBoot(wrongReply, field, link::kIdentityTextOffset), link::kMatchNotBoot);
}

TEST(SimulatedUnitTest, RequestsAreCheckedAndAnsweredWithAStatus) {
  struct Case {
    const char* name;
    Bytes wire;
    std::uint8_t status;
  };
  const Case cases[] = {
      {"good check word, unknown command", Frame(Request(0x42)), link::kStatusUnknownCommand},
      {"restart is acknowledged", Frame(Request(link::kCmdRestart)), link::kStatusAck},
      {"spoilt check word", Frame(Request(0x42, true)), link::kStatusPacketCheckSumError},
      {"bad escape", Bytes{0xC0, 1, 2, 0xDB, 0x00, 3, 4, 5, 6, 7, 8, 0xC0}, 0xC1},
  };
  for (const Case& c : cases) {
    SimulatedUnit unit;
    const auto messages = Decoded(unit.Receive(c.wire));
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(link::CheckReply(messages[0]), c.status) << c.name;
  }
}

TEST(SimulatedUnitTest, RequestsSplitAndJoinedAreAllAnswered) {
  SimulatedUnit unit;
  const Bytes stream = Concat({kIdentify, Frame(Request(0x42)), kIdentify});
  std::vector<Bytes> writes;
  // Feeding one byte per Receive call makes the unit hold partial frames between calls. Three
  // replies and three received frames show that none was lost or merged.
  for (std::uint8_t b : stream) {
    for (Bytes& w : unit.Receive(Bytes{b})) writes.push_back(w);
  }
  EXPECT_EQ(Decoded(writes).size(), 3u);
  EXPECT_EQ(unit.Counters().framesReceived, 3);
}

TEST(SimulatedUnitTest, SilentUnitHearsButNeverAnswers) {
  UnitBehaviour behaviour;
  behaviour.silent = true;
  SimulatedUnit unit(behaviour);
  EXPECT_TRUE(unit.Receive(kIdentify).empty());
  // A silent unit also sends nothing for a chip-completed notice, yet it still counts the identify
  // request.
  EXPECT_TRUE(unit.ChipCompleted().empty());
  EXPECT_EQ(unit.Counters().identifyRequests, 1);
}

TEST(SimulatedUnitTest, NoiseAndChunksKeepTheFrameIntact) {
  UnitBehaviour behaviour;
  behaviour.noise = true;
  behaviour.chunked = true;
  SimulatedUnit faulty(behaviour, 7);
  SimulatedUnit clean;
  const auto writes = faulty.Receive(kIdentify);
  EXPECT_GT(writes.size(), 1u);
  const auto cleanWrites = clean.Receive(kIdentify);
  std::size_t written = 0;
  for (const Bytes& write : writes) written += write.size();
  EXPECT_GT(written, cleanWrites.front().size()) << "noise comes before the frame";
  // Chunked output comes in writes of at most 32 bytes, and joining them must decode to exactly
  // what the clean unit sends.
  for (const Bytes& write : writes) EXPECT_LE(write.size(), 32u);
  EXPECT_EQ(Decoded(writes), Decoded(cleanWrites));
}

TEST(SimulatedUnitTest, NoiseWithDelimitersNeverHidesTheReply) {
  UnitBehaviour behaviour;
  behaviour.noise = true;
  SimulatedUnit noisy(behaviour, 3);
  SimulatedUnit clean;
  const Bytes reply = Decoded(clean.Receive(kIdentify)).at(0);
  std::vector<Bytes> writes;
  int delimitersInNoise = 0;
  for (int i = 0; i < 200; ++i) {
    const auto sent = noisy.Receive(kIdentify);
    const Bytes& wire = sent.at(0);
    // Without chunking, the noise and the frame arrive in the first write. Subtracting the frame's
    // own two delimiters leaves the stray ones. Over 200 exchanges the total must be positive, so
    // the decoder is shown to recover from stray delimiters.
    delimitersInNoise += static_cast<int>(std::count(wire.begin(), wire.end(), link::kFrameDelimiter)) - 2;
    writes.insert(writes.end(), sent.begin(), sent.end());
  }
  EXPECT_GT(delimitersInNoise, 0) << "the noise must hold stray delimiters";
  const std::vector<Bytes> decoded = Decoded(writes);
  EXPECT_EQ(std::count(decoded.begin(), decoded.end(), reply), 200) << "every reply behind the noise arrives";
}

TEST(SimulatedUnitTest, GarbageFramesAreReportedAndTheReplyBehindThemArrives) {
  UnitBehaviour behaviour;
  behaviour.garbageFrame = true;
  SimulatedUnit unit(behaviour);
  SimulatedUnit clean;
  std::vector<Bytes> writes;
  for (int i = 0; i < 4; ++i) {
    for (Bytes& write : unit.Receive(kIdentify)) writes.push_back(std::move(write));
  }
  int malformed = 0;
  const std::vector<Bytes> decoded = Decoded(writes, &malformed);
  EXPECT_EQ(decoded, std::vector<Bytes>(4, Decoded(clean.Receive(kIdentify)).at(0)));
  // Four exchanges give four garbage frames, each counted as malformed, while the four replies
  // still decode.
  EXPECT_EQ(malformed, 4) << "one damaged frame before each reply, alternately too short and badly escaped";
  EXPECT_EQ(unit.Counters().garbageFrames, 4);
}

TEST(SimulatedUnitTest, BadCheckWordFaultSpoilsEveryReply) {
  UnitBehaviour behaviour;
  behaviour.badCheckWord = true;
  SimulatedUnit unit(behaviour);
  // The frame decodes, but its check word is wrong, so CheckReply reports a mismatch.
  EXPECT_EQ(link::CheckReply(Decoded(unit.Receive(kIdentify)).at(0)), link::kStatusCheckWordMismatch);
}

TEST(SimulatedUnitTest, HangUpAfterKFramesDropsTheLine) {
  UnitBehaviour behaviour;
  behaviour.hangUpAfterFrames = 2;
  SimulatedUnit unit(behaviour);
  EXPECT_EQ(Decoded(unit.Receive(kIdentify)).size(), 1u);
  EXPECT_FALSE(unit.LineDropped());
  // With hangUpAfterFrames at 2, the first call used frame 1. This call's second frame is frame 2,
  // which is answered; the line then drops, and frame 3 gets nothing.
  EXPECT_EQ(Decoded(unit.Receive(Concat({kIdentify, kIdentify}))).size(), 1u) << "answers the second, not the third";
  EXPECT_TRUE(unit.LineDropped());
  EXPECT_TRUE(unit.Receive(kIdentify).empty());
}

TEST(SimulatedUnitTest, CompletedChipIsABalancedNotice) {
  SimulatedUnit unit;
  const Bytes notice = Decoded(unit.ChipCompleted()).at(0);
  ASSERT_EQ(notice.size(), link::kNoticeLength);
  EXPECT_EQ(notice[0], link::kNoticeMarker);
  // A completed-chip notice has the notice length, the marker, 0xF0 and the success result, and it
  // must be balanced.
  EXPECT_EQ(notice[1], 0xF0);
  EXPECT_EQ(notice[2], link::kNoticeResultSuccess);
  EXPECT_TRUE(link::NoticeBalanced(notice));
}

TEST(FaultOptionTest, CommandLineFaults) {
  struct Case {
    const char* fault;
    bool ok;
  };
  const Case cases[] = {
      {"1:boot", true},          {"2:wrong-identity", true}, {"3:silent", true},          {"all:noise", true},
      {"2:garbage-frame", true}, {"1:chunked", true},        {"1:bad-check", true},       {"2:hangup-after=3", true},
      {"3:delay=250", true},     {"all:wire-rate", true},    {"1:chips-every=100", true}, {"4:boot", false},
      {"0:boot", false},         {"1:bogus", false},         {"1:delay=x", false},        {"1:hangup-after=0", false},
      {"boot", false},
  };
  for (const Case& c : cases) {
    std::vector<UnitBehaviour> units(3);
    // No value returned means the fault was accepted. With three units, unit numbers run from 1 to
    // 3, so 0 and 4 are refused, as are a missing "N:" prefix, an unknown name, a non-numeric
    // delay and hangup-after=0.
    EXPECT_EQ(!ApplyUnitFault(c.fault, units).has_value(), c.ok) << c.fault;
  }
  std::vector<UnitBehaviour> units(3);
  // Unit numbers are 1-based: "2:" sets units[1]. A later fault on unit 3 adds boot mode without
  // clearing the delay that "all:" set.
  ASSERT_FALSE(ApplyUnitFault("2:hangup-after=3", units));
  ASSERT_FALSE(ApplyUnitFault("all:delay=250", units));
  ASSERT_FALSE(ApplyUnitFault("3:boot", units));
  EXPECT_EQ(units[1].hangUpAfterFrames, 3);
  EXPECT_EQ(units[0].hangUpAfterFrames, 0);
  EXPECT_EQ(units[2].replyDelayMs, 250);
  EXPECT_TRUE(units[2].boot);
  EXPECT_FALSE(units[0].boot);
}

}  // namespace
}  // namespace tamselgp::sim
