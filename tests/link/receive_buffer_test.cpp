/*
 * Tests for ReceiveChunk, which gathers serial chunks in a ProgrammerChannel and calls back with
 * the length of each complete frame placed in FrameBuffer. The fixture's callback decodes every
 * such frame with DecodeFrame and records the status and the message side by side, so tests
 * compare the messages in order and count the status codes. The cases cover frames split across
 * chunks, trailers and noise between frames, doubled delimiters, worst-case stuffing, chunks
 * larger than the receive buffer and oversized frames. A parameterized suite feeds each damaged
 * stream whole, split at many positions and byte by byte, and expects the same outcome every time.
 */
#include "link/receive_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/frame_codec.h"

namespace tamselgp::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Frame(const Bytes& message) {
  // The buffer is sized for the worst case, then trimmed to the length EncodeFrame reports.
  Bytes out(MaxFrameLength(message.size()));
  out.resize(EncodeFrame(message, out));
  return out;
}

/// A message of `length` bytes, all of them `fill` after a distinguishing first byte.
Bytes Message(std::uint8_t first, std::size_t length, std::uint8_t fill) {
  Bytes message(length, fill);
  message[0] = first;
  return message;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

/// A channel that records every frame cut out of what it receives, decoded.
class ReceiveBufferTest : public ::testing::Test {
 protected:
  void Receive(const Bytes& chunk) {
    // Status and message are pushed together, so frames[i] always pairs with statuses[i].
    ReceiveChunk(*channel, chunk, [this](std::size_t frameLength) {
      Bytes in(channel->FrameBuffer.begin(), channel->FrameBuffer.begin() + frameLength);
      std::size_t inLength = in.size();
      Bytes out(kWorkBufferSize);
      std::size_t outLength = 0;
      statuses.push_back(DecodeFrame(in, inLength, out, outLength));
      out.resize(outLength);
      frames.push_back(out);
    });
  }

  // The request fixture notes that channels are large, which is why this one is kept on the heap.
  std::unique_ptr<ProgrammerChannel> channel = std::make_unique<ProgrammerChannel>();
  std::vector<Bytes> frames;
  std::vector<std::uint8_t> statuses;
};

TEST_F(ReceiveBufferTest, TwoFramesInOneChunkInOrder) {
  const Bytes a = Message(0x01, 10, 0xAA);
  const Bytes b = Message(0x02, 12, 0xC0);
  Receive(Concat({Frame(a), Frame(b)}));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], a);
  EXPECT_EQ(frames[1], b);
  EXPECT_EQ(channel->RxCount, 0) << "the trailer cannot belong to a frame and is not kept";
}

// RxCount follows the bytes held: 10, then 50. No frame is reported until the third chunk
// completes the frame.
TEST_F(ReceiveBufferTest, FrameOverThreeChunksArrivesWithTheThird) {
  const Bytes message = Message(0x03, 40, 0xDB);
  const Bytes frame = Frame(message);
  Receive(Bytes(frame.begin(), frame.begin() + 10));
  EXPECT_EQ(channel->RxCount, 10);
  Receive(Bytes(frame.begin() + 10, frame.begin() + 50));
  EXPECT_EQ(channel->RxCount, 50);
  EXPECT_TRUE(frames.empty());
  Receive(Bytes(frame.begin() + 50, frame.end()));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], message);
}

TEST_F(ReceiveBufferTest, TrailerAndNoiseAreSkippedByTheNextSeek) {
  const Bytes a = Message(0x04, 9, 0x11);
  Receive(Frame(a));
  EXPECT_EQ(channel->RxCount, 0);
  // The two bytes 0x17 0x99 in front of the second frame are skipped without producing a frame.
  Receive(Concat({{0x17, 0x99}, Frame(a)}));
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], a);
}

// The extra 0xC0 yields no frame of its own; exactly one frame comes out, and it decodes with
// status 0.
TEST_F(ReceiveBufferTest, DoubledOpeningDelimiterOpensAtTheLaterOne) {
  const Bytes message = Message(0x05, 8, 0x22);
  Receive(Concat({{0xC0}, Frame(message)}));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], message);
  EXPECT_EQ(statuses[0], 0x00);
}

TEST_F(ReceiveBufferTest, WorstCaseStuffedDataReplyIsReceivedWholeAndInPieces) {
  // Every byte after the first 0xA3 is 0xC0, so each of them is escaped to two bytes.
  const Bytes reply = Message(0xA3, kDataReplyLength, 0xC0);  // every data byte escaped
  const Bytes frame = Frame(reply);
  // A message of n bytes with n-1 of them escaped stuffs to n+(n-1) = 2n-1 bytes, plus the frame
  // overhead.
  ASSERT_EQ(frame.size(), 2 * kDataReplyLength - 1 + kFrameOverhead);
  Receive(frame);
  // The same frame is fed again in 1,000-byte pieces and must decode to the same reply as the
  // whole one.
  for (std::size_t at = 0; at < frame.size(); at += 1000) {
    Receive(Bytes(frame.begin() + at, frame.begin() + std::min(frame.size(), at + 1000)));
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], reply);
  EXPECT_EQ(frames[1], reply);
}

TEST_F(ReceiveBufferTest, TwoWorstCaseFramesInOneChunk) {
  const Bytes a = Message(0xA3, kDataReplyLength, 0xDB);
  const Bytes b = Message(0xA4, kDataReplyLength, 0xC0);
  Receive(Concat({{0xC0}, Frame(a), {0xC0}, Frame(b)}));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], a);
  EXPECT_EQ(frames[1], b);
}

TEST_F(ReceiveBufferTest, ChunkLargerThanTheBufferIsTakenInParts) {
  Bytes chunk;
  const Bytes message = Message(0x06, 2000, 0xC0);
  // Eight frames of a 2,000-byte message that is almost all 0xC0 stuff to about 4,000 bytes each,
  // well beyond kRxBufferSize together.
  for (int i = 0; i < 8; ++i) chunk = Concat({chunk, Frame(message)});
  ASSERT_GT(chunk.size(), kRxBufferSize);
  Receive(chunk);
  EXPECT_EQ(frames.size(), 8u);
  for (const Bytes& frame : frames) EXPECT_EQ(frame, message);
}

TEST_F(ReceiveBufferTest, OversizedFrameIsDroppedAndTheNextOneReceived) {
  // The frame opens with a delimiter but never closes, and it is longer than kFrameBufferSize.
  Bytes oversized(kFrameBufferSize + 10, 0x55);
  oversized[0] = 0xC0;
  const Bytes message = Message(0x07, 8, 0x33);
  Receive(oversized);
  EXPECT_EQ(channel->RxCount, 0) << "dropped as a receive error drops it";
  Receive(Concat({{0x55, 0x55}, Frame(message)}));
  ASSERT_EQ(frames.size(), 1u) << "the tail of the oversized frame is skipped as noise";
  EXPECT_EQ(frames[0], message);
}

TEST_F(ReceiveBufferTest, BufferFullOfNoiseIsDroppedWithoutWritingPastIt) {
  // The input has no delimiter and is longer than the receive buffer.
  Receive(Bytes(kRxBufferSize + 100, 0x42));
  EXPECT_LE(channel->RxCount, kRxBufferSize);
  EXPECT_EQ(channel->RxCount, 0) << "bytes before an opening delimiter are never kept";
  EXPECT_TRUE(frames.empty());
}

/// A stream with noise or damage in it, and what must come out of it: the good messages in order and how
/// many malformed frames the decoder reports on the way.
struct ResyncCase {
  const char* name;
  Bytes stream;
  std::vector<Bytes> messages;
  int malformed;
};

void PrintTo(const ResyncCase& c, std::ostream* os) {
  *os << c.name;
}

const Bytes kReply = Message(0xA3, 40, 0x5C);
const Bytes kNotice = Message(0xFD, 8, 0x01);
const Bytes kTrailer(kTrailerLength, kTrailerByte);

Bytes Noise(std::size_t length) {
  Bytes noise(length);
  // Each value is (i*37+11) % 0xC0, so every noise byte is below 0xC0 and can never be a delimiter
  // or an escape. For example, i=5 gives 196 % 192 = 4.
  for (std::size_t i = 0; i < length; ++i) noise[i] = static_cast<std::uint8_t>((i * 37 + 11) % 0xC0);
  return noise;
}

// The frame has a delimiter at each end and only 0x66 between them, so it needs no escapes, and a
// trailer follows it.
Bytes OversizedFrame(std::size_t length) {
  Bytes frame(length, 0x66);
  frame.front() = kFrameDelimiter;
  frame.back() = kFrameDelimiter;
  return Concat({frame, kTrailer});
}

// Each case lists the messages that must come out and how many malformed frames the decoder
// reports on the way.
std::vector<ResyncCase> ResyncCases() {
  return {
      {"StrayDelimiterBeforeAReply", Concat({{0x05, 0xC0}, kTrailer, Frame(kReply)}), {kReply}, 0},
      {"StrayDelimiterInsideTheTrailer",
       Concat({Frame(kNotice), {0xFF, 0xC0, 0xFF}, Frame(kReply), Frame(kNotice)}),
       {kNotice, kReply, kNotice},
       0},
      {"DoubledStrayDelimiter", Concat({{0xC0, 0xC0, 0x31}, Frame(kReply)}), {kReply}, 1},
      {"StrayByteOnAnIdleChannel",
       Concat({{0x11, 0xC0, 0x22}, Frame(kNotice), Frame(kNotice), Frame(kNotice)}),
       {kNotice, kNotice, kNotice},
       1},
      {"BadEscapeThenAGoodFrame",
       Concat({{0xC0, 0xA3, 0xDB, 0x41, 1, 2, 3, 4, 5, 6, 7, 0xC0}, kTrailer, Frame(kReply)}),
       {kReply},
       1},
      {"EscapeBeforeTheClosingDelimiter",
       Concat({{0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xDB, 0xC0}, Frame(kReply)}),
       {kReply},
       1},
      {"TooShortFrameThenAGoodFrame", Concat({{0xC0, 1, 2, 3, 0xC0}, kTrailer, Frame(kReply)}), {kReply}, 1},
      {"NoiseFillingTheBufferThenAGoodFrame", Concat({Noise(16'800), Frame(kReply)}), {kReply}, 0},
      {"OversizedFrameThenAGoodFrame", Concat({OversizedFrame(9'000), Frame(kReply)}), {kReply}, 0},
      {"OversizedUnfinishedFrameThenAGoodFrame",
       Concat({{0xC0}, Noise(kFrameBufferSize + 50), Frame(kReply)}),
       {kReply},
       0},
  };
}

class ReceiveBufferResync : public ReceiveBufferTest, public ::testing::WithParamInterface<ResyncCase> {
 protected:
  // Only kStatusOk frames count as good and only kStatusMalformedFrame as malformed. Any other
  // status is ignored. After every stream, the bytes held must stay below kFrameBufferSize.
  void ExpectOutcome(const std::string& how) {
    std::vector<Bytes> good;
    int malformed = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (statuses[i] == kStatusOk) good.push_back(frames[i]);
      if (statuses[i] == kStatusMalformedFrame) ++malformed;
    }
    EXPECT_EQ(good, GetParam().messages) << how;
    EXPECT_EQ(malformed, GetParam().malformed) << how;
    EXPECT_LT(channel->RxCount, kFrameBufferSize) << how;
  }

  // A new channel and cleared records let each split start from empty state.
  void Reset() {
    channel = std::make_unique<ProgrammerChannel>();
    frames.clear();
    statuses.clear();
  }
};

TEST_P(ReceiveBufferResync, FallsBackIntoStepInOneChunk) {
  Receive(GetParam().stream);
  ExpectOutcome("one chunk");
}

TEST_P(ReceiveBufferResync, FallsBackIntoStepWhereverTheStreamIsSplit) {
  const Bytes& stream = GetParam().stream;
  // Streams of 2,000 bytes or fewer are split at every position. Longer ones are split at every
  // 97th position.
  const std::size_t step = stream.size() > 2000 ? 97 : 1;  // every position of the short streams
  for (std::size_t at = 1; at < stream.size(); at += step) {
    Reset();
    Receive(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at)));
    Receive(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end()));
    ExpectOutcome("split at " + std::to_string(at));
    // The loop stops at the first failing split instead of repeating the failure for each later
    // position.
    if (HasFailure()) return;
  }
}

TEST_P(ReceiveBufferResync, FallsBackIntoStepByteByByte) {
  for (std::uint8_t b : GetParam().stream) Receive({b});
  ExpectOutcome("byte by byte");
}

INSTANTIATE_TEST_SUITE_P(Streams, ReceiveBufferResync, ::testing::ValuesIn(ResyncCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ClassifyFrameContent works on the still-stuffed bytes between delimiters. Eight decoded bytes
// make a Message, while seven make it Malformed. A 0xDB followed by 0x41, or a 0xDB at the end,
// makes it Malformed. Five 0xFF bytes are a Gap, but eight 0xFF bytes are a Message.
TEST(FrameContentTest, ClassifiesCandidatesWithoutDecodingThem) {
  struct Case {
    Bytes stuffed;
    FrameContent content;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 5, 6, 7, 8}, FrameContent::Message},
      {{1, 2, 3, 4, 5, 6, 0xDB, 0xDC, 0xDB, 0xDD}, FrameContent::Message},
      {{1, 2, 3, 4, 5, 6, 7, 0xDB, 0xDC}, FrameContent::Message},
      {{1, 2, 3, 4, 5, 6, 0xDB, 0xDC}, FrameContent::Malformed},  // seven bytes once decoded
      {{1, 2, 3, 4, 5, 6, 7, 8, 0xDB, 0x41}, FrameContent::Malformed},
      {{1, 2, 3, 4, 5, 6, 7, 8, 0xDB}, FrameContent::Malformed},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, FrameContent::Gap},
      {{0xFF, 0xFF, 0x01}, FrameContent::Malformed},
      {Bytes(8, 0xFF), FrameContent::Message},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyFrameContent(c.stuffed), c.content) << ::testing::PrintToString(c.stuffed);
}

}  // namespace
}  // namespace tamselgp::link
