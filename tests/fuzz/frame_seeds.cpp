// Writes the seed inputs of the frame codec and receive path targets, made by the station's own frame
// encoder: `tamselgp_frame_seeds DIR` fills DIR/frame_codec and DIR/receive_path (tests/fuzz/make-seeds).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "link/protocol.h"
#include "support/link_frames.h"

namespace {

namespace link = tamselgp::link;
using tamselgp::testing::Bytes;
using tamselgp::testing::Concat;
using tamselgp::testing::Frame;
using tamselgp::testing::IdentifyReply;
using tamselgp::testing::Notice;
using tamselgp::testing::Reply;

void Write(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// The receive path reads its last byte as the choice of channel and pending code, the bytes before it
/// from the end as chunk lengths: a stream, a run of lengths and the choice.
Bytes ReceiveInput(const Bytes& stream, const Bytes& lengths, std::uint8_t choice) {
  return Concat({stream, lengths, {choice}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tamselgp_frame_seeds DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "frame_codec");
  std::filesystem::create_directories(dir / "receive_path");

  const Bytes ack = Frame(Reply({link::kStatusAck}));
  const Bytes failed = Frame(Reply({link::kStatusCommandFailed}));
  const Bytes notice = Frame(Notice(0x10, 6, 3, 100));
  const Bytes identify = Frame(IdentifyReply("TamselGP8800"));
  const Bytes stuffed = Frame(Reply({0xC0, 0xDB, 0x00, 0xC0}));
  const Bytes data = Frame(Reply(Bytes(link::kDataBlockLength, 0x5A)));

  // Frame codec: byte 0 sizes the output (0x80: the whole work buffer), the rest is the stream.
  Write(dir / "frame_codec/ack", Concat({{0x80}, ack}));
  Write(dir / "frame_codec/two-frames", Concat({{0x80}, notice, failed}));
  Write(dir / "frame_codec/stuffed", Concat({{0x80}, stuffed}));
  Write(dir / "frame_codec/identify", Concat({{0x80}, identify}));
  Write(dir / "frame_codec/small-output", Concat({{0x0A}, identify}));
  Write(dir / "frame_codec/doubled-delimiter", Concat({{0x80, 0xC0}, ack}));

  // Receive path: the choice's bit 0 picks the unidentified channel, bits 1 to 7 the pending code.
  Write(dir / "receive_path/identify-unidentified", ReceiveInput(identify, {}, 0x01));
  Write(dir / "receive_path/ack-main-block", ReceiveInput(ack, {}, 1 << 1));
  Write(dir / "receive_path/notice-and-reply", ReceiveInput(Concat({notice, failed}), {0, 7}, 6 << 1));
  Write(dir / "receive_path/data-read-main", ReceiveInput(data, {0x10, 0x00}, 10 << 1));
  Write(dir / "receive_path/stray-then-ack", ReceiveInput(Concat({{0x11, 0xC0, 0x22}, ack}), {}, 19 << 1));

  // Framed mode (choice bit 7): messages behind a length byte, framed with their check word by the target;
  // four chunk lengths (two bytes each) stand before the choice. A positive reply for every pending code.
  Bytes ackBody = Reply({link::kStatusAck});
  ackBody.resize(ackBody.size() - link::kCheckWordLength);
  const Bytes plan = Concat({{static_cast<std::uint8_t>(ackBody.size())}, ackBody});
  const Bytes fourLengths = {0, 0, 0, 0, 0, 0, 0, 0};
  for (std::uint8_t code = 0; code < 20; ++code) {
    Write(dir / ("receive_path/framed-ack-" + std::to_string(code)),
          ReceiveInput(plan, fourLengths, static_cast<std::uint8_t>(0x80 | code << 1)));
  }
  return 0;
}
