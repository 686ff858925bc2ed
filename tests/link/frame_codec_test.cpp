#include "link/frame_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "link/protocol.h"

namespace tamselgp::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

/// A reply with a payload of `payloadLength` bytes (byte 8 = `firstPayloadByte`) and its check word.
Bytes Reply(std::uint16_t payloadField, std::size_t payloadBytes, std::uint8_t firstPayloadByte) {
  Bytes reply = {
      0xA3, 0xA5, 0x35, 0, 0, 0, static_cast<std::uint8_t>(payloadField), static_cast<std::uint8_t>(payloadField >> 8)};
  for (std::size_t i = 0; i < payloadBytes; ++i)
    reply.push_back(static_cast<std::uint8_t>(i == 0 ? firstPayloadByte : i));
  const std::uint16_t check = CheckWord(reply);
  reply.push_back(static_cast<std::uint8_t>(check));
  reply.push_back(static_cast<std::uint8_t>(check >> 8));
  return reply;
}

Bytes Encode(const Bytes& message) {
  Bytes out(MaxFrameLength(message.size()));
  out.resize(EncodeFrame(message, out));
  return out;
}

TEST(CheckWordTest, KnownValues) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"no bytes", {}, 0x0000},
      {"abc", Text("abc"), 0x2543},
      {"restart request bytes 0 to 9", {0x8A, 'R', 'E', 'S', 'T', 0xA8, 0x02, 0x00, 0x00, 0x00}, 0x02CD},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckWord(c.bytes), c.expected) << c.name;
}

TEST(CheckWordTest, RangeLimits) {
  const Bytes abc = Text("xabcx");
  EXPECT_EQ(CheckWordRange(abc, 1, 3), 0x2543);
  EXPECT_EQ(CheckWordRange(abc, 3, 1), 0) << "last below first";
  EXPECT_EQ(CheckWordRange(abc, 16'777'216, 16'777'217), 0) << "first beyond the largest index";
  EXPECT_EQ(CheckWordRange(abc, 1, 5), 0) << "range past the end of the buffer";
}

TEST(NegatedSum16Test, RangeSumPlusResultIsZero) {
  const Bytes bytes = {0x10, 0xFF, 0xFF, 0x03, 0x99};
  const std::uint16_t result = NegatedSum16(bytes, 1, 3);
  EXPECT_EQ(static_cast<std::uint16_t>(0xFF + 0xFF + 0x03 + result), 0);
  EXPECT_EQ(result, 0xFDFF);
  EXPECT_EQ(NegatedSum16(bytes, 16'777'216, 16'777'300), 0);
}

TEST(EncodeFrameTest, RestartRequestFrameBytes) {
  const Bytes message = {0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00, 0x00, 0xCD, 0x02};
  const Bytes expected = {0xC0, 0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00,
                          0x00, 0xCD, 0x02, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Encode(message), expected);
}

TEST(EncodeFrameTest, StuffingRoundTrip) {
  const Bytes message = {0x01, 0xC0, 0x02, 0xDB, 0xC0, 0xDB, 0xDC, 0xDD, 0x03};
  const Bytes frame = Encode(message);
  const Bytes expected = {0xC0, 0x01, 0xDB, 0xDC, 0x02, 0xDB, 0xDD, 0xDB, 0xDC, 0xDB,
                          0xDD, 0xDC, 0xDD, 0x03, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(frame, expected);

  Bytes in = frame;
  std::size_t inLength = in.size();
  Bytes out(64);
  std::size_t outLength = 0;
  EXPECT_EQ(DecodeFrame(in, inLength, out, outLength), kStatusOk);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + outLength), message);
  EXPECT_EQ(inLength, kTrailerLength) << "the trailer stays for the next seek";
}

TEST(EncodeFrameTest, WorstCaseFitsExactlyAndTooSmallWritesNothing) {
  const Bytes message(100, 0xC0);
  Bytes out(MaxFrameLength(message.size()), 0x11);
  EXPECT_EQ(EncodeFrame(message, out), out.size());
  Bytes small(MaxFrameLength(message.size()) - 1, 0x11);
  EXPECT_EQ(EncodeFrame(message, small), 0u);
  EXPECT_EQ(small, Bytes(small.size(), 0x11));
}

struct DecodeCase {
  const char* name;
  Bytes in;
  std::uint8_t status;
  Bytes decoded;
  Bytes remaining;  // what `in` holds afterwards
};

TEST(DecodeFrameTest, Table) {
  const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
  const DecodeCase cases[] = {
      {"C0 C0 opening, eight stuffed bytes",
       {0xC0, 0xC0, 1, 0xDB, 0xDC, 3, 4, 5, 6, 0xDB, 0xDD, 8, 0xC0},
       kStatusOk,
       {1, 0xC0, 3, 4, 5, 6, 0xDB, 8},
       {}},
      {"bytes before the opening are ignored",
       {0xFF, 0x17, 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xC0, 0x42},
       kStatusOk,
       eight,
       {0x42}},
      {"seven decoded bytes are short and consumed",
       {0xC0, 1, 2, 3, 4, 5, 6, 7, 0xC0, 0xFF},
       kStatusMalformedFrame,
       {1, 2, 3, 4, 5, 6, 7},
       {0xFF}},
      {"bad escape", {0xC0, 1, 2, 0xDB, 0x41, 3, 0xC0}, kStatusMalformedFrame, {}, {3, 0xC0}},
      {"bad escape as the last byte", {0xC0, 1, 2, 0xDB, 0x41}, kStatusMalformedFrame, {}, {}},
      {"escape before the closing delimiter",
       {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xDB, 0xC0, 9},
       kStatusMalformedFrame,
       {},
       {9}},
      {"incomplete input is left unchanged", {0xFF, 0xC0, 1, 2, 3}, kStatusMalformedFrame, {}, {0xFF, 0xC0, 1, 2, 3}},
      {"no delimiter at all", {1, 2, 3}, kStatusMalformedFrame, {}, {1, 2, 3}},
  };
  for (const DecodeCase& c : cases) {
    Bytes in = c.in;
    std::size_t inLength = in.size();
    Bytes out(64, 0xEE);
    std::size_t outLength = 99;
    EXPECT_EQ(DecodeFrame(in, inLength, out, outLength), c.status) << c.name;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(outLength, out.size()))), c.decoded)
        << c.name;
    EXPECT_EQ(Bytes(in.begin(), in.begin() + inLength), c.remaining) << c.name;
  }
}

TEST(DecodeFrameTest, FrameLongerThanTheOutputIsMalformedAndNothingIsWrittenPastIt) {
  Bytes in = Encode(Bytes(20, 0x33));
  std::size_t inLength = in.size();
  std::array<std::uint8_t, 16> storage{};
  storage.fill(0xEE);
  std::span<std::uint8_t> out(storage.data(), 12);
  std::size_t outLength = 0;
  EXPECT_EQ(DecodeFrame(in, inLength, out, outLength), kStatusMalformedFrame);
  EXPECT_EQ(outLength, 0u);
  for (std::size_t i = 12; i < storage.size(); ++i) EXPECT_EQ(storage[i], 0xEE);
}

TEST(CheckReplyTest, Table) {
  struct Case {
    const char* name;
    Bytes reply;
    std::uint8_t status;
  };
  Bytes damaged = Reply(2, 2, 0x15);
  damaged.back() ^= 0x01;
  Bytes dataDamaged = Reply(4096, 4096, 0x15);
  dataDamaged[dataDamaged.size() - 2] ^= 0x80;
  const Case cases[] = {
      {"length 2, byte 8 0x15", Reply(2, 2, 0x15), 0x15},
      {"length 1, acknowledge", Reply(1, 1, 0x06), 0x06},
      {"length 4096 whatever byte 8 holds", Reply(4096, 4096, 0x15), kStatusOk},
      {"length 3 is a data reply", Reply(3, 3, 0x45), kStatusOk},
      // The length field must describe the frame: a reply never claims data it does not carry.
      {"length 0: no status byte", Reply(0, 1, 0x2C), kStatusMalformedFrame},
      {"length 0 and nothing after the header", Reply(0, 0, 0), kStatusMalformedFrame},
      {"length 3 without its body", Reply(3, 0, 0), kStatusMalformedFrame},
      {"length 14 without its body", Reply(14, 1, 0x06), kStatusMalformedFrame},
      {"length 1 with more bytes behind it", Reply(1, 4, 0x06), kStatusMalformedFrame},
      {"length 4096 with 16 bytes", Reply(4096, 16, 0x00), kStatusMalformedFrame},
      {"bad check word, length 2", damaged, kStatusCheckWordMismatch},
      {"bad check word, length 4096", dataDamaged, kStatusCheckWordMismatch},
      {"shorter than a header", {0xA3, 0xA5, 0x35, 0, 0}, kStatusMalformedFrame},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckReply(c.reply), c.status) << c.name;
}

TEST(NoticeBalanceTest, SumOfEightBytesMustBeZero) {
  EXPECT_TRUE(NoticeBalanced(Bytes{0xFD, 0xF0, 0x06, 0x00, 0x00, 0x00, 0x00, 0x0D}));
  EXPECT_FALSE(NoticeBalanced(Bytes{0xFD, 0xF0, 0x06, 0x00, 0x00, 0x00, 0x00, 0x0E}));
  EXPECT_FALSE(NoticeBalanced(Bytes{0xFD, 0x13}));
  EXPECT_EQ(NoticeBalance(Bytes{0xFD, 0xF0, 0x06, 0x00, 0x00, 0x00, 0x00}), 0x0D);
  EXPECT_EQ(NoticeBalance(Bytes{0xFD, 0x40, 0x06, 0x10, 0x00, 0x20, 0x00}), 0x8D);
}

}  // namespace
}  // namespace tamselgp::link
