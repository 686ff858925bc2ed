#include "link/receive_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/frame_codec.h"

namespace tamselgp::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Frame(const Bytes& message) {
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
  EXPECT_EQ(channel->RxCount, kTrailerLength) << "the last trailer waits for the next opening delimiter";
}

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
  EXPECT_EQ(channel->RxCount, 5);
  Receive(Concat({{0x17, 0x99}, Frame(a)}));
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], a);
}

TEST_F(ReceiveBufferTest, DoubledOpeningDelimiterOpensAtTheLaterOne) {
  const Bytes message = Message(0x05, 8, 0x22);
  Receive(Concat({{0xC0}, Frame(message)}));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], message);
  EXPECT_EQ(statuses[0], 0x00);
}

TEST_F(ReceiveBufferTest, WorstCaseStuffedDataReplyIsReceivedWholeAndInPieces) {
  const Bytes reply = Message(0xA3, kDataReplyLength, 0xC0);  // every data byte escaped
  const Bytes frame = Frame(reply);
  ASSERT_EQ(frame.size(), 2 * kDataReplyLength - 1 + kFrameOverhead);
  Receive(frame);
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
  for (int i = 0; i < 8; ++i) chunk = Concat({chunk, Frame(message)});
  ASSERT_GT(chunk.size(), kRxBufferSize);
  Receive(chunk);
  EXPECT_EQ(frames.size(), 8u);
  for (const Bytes& frame : frames) EXPECT_EQ(frame, message);
}

TEST_F(ReceiveBufferTest, OversizedFrameIsDroppedAndTheNextOneReceived) {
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
  Receive(Bytes(kRxBufferSize + 100, 0x42));
  EXPECT_LE(channel->RxCount, kRxBufferSize);
  EXPECT_EQ(channel->RxCount, 100);
  EXPECT_TRUE(frames.empty());
}

}  // namespace
}  // namespace tamselgp::link
