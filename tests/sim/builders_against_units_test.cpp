// The station's request builders against the simulated unit, which reads requests by their layout
// alone: a download, programmed blocks and a read must be understood as the builders meant them.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/download_requests.h"
#include "link/frame_codec.h"
#include "link/request_fixture.h"
#include "link/transfer_requests.h"
#include "sim/simulated_unit.h"

namespace tamselgp::sim {
namespace {

using link::RequestFixture;
using link::TransferArea;

class BuildersAgainstUnits : public ::testing::Test {
 protected:
  BuildersAgainstUnits() {
    for (std::size_t i = 0; i < 512 * 1024; ++i) {
      fixture.images->MainFlashImage[i] = static_cast<std::uint8_t>(i * 7 + (i >> 12));
    }
  }

  /// Sends the request the fill function built and returns the unit's replies, decoded.
  std::vector<Bytes> Send(std::size_t messageLength) {
    EXPECT_GT(messageLength, 0u);
    Bytes frame(link::MaxFrameLength(messageLength));
    frame.resize(link::EncodeFrame(std::span(message).first(messageLength), frame));
    std::vector<Bytes> replies;
    for (const Bytes& write : unit.Receive(frame)) {
      Bytes in = write;
      std::size_t inLength = in.size();
      Bytes out(in.size());
      std::size_t outLength = 0;
      EXPECT_EQ(link::DecodeFrame(in, inLength, out, outLength), link::kStatusOk);
      out.resize(outLength);
      replies.push_back(out);
    }
    return replies;
  }

  std::uint8_t Status(std::size_t messageLength) {
    const std::vector<Bytes> replies = Send(messageLength);
    return replies.empty() ? 0xFF : link::CheckReply(replies.front());
  }

  RequestFixture fixture;
  SimulatedUnit unit;
  Bytes message = Bytes(link::kWorkBufferSize);
};

TEST_F(BuildersAgainstUnits, DownloadConfigurationIsAcceptedWithAnyKey) {
  for (std::uint16_t key : {0, 1, 0x1234, 65534}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Status(link::FillDownloadConfigRequest(message, key, 3, fixture.Sources())), link::kStatusAck);
  }
  ASSERT_TRUE(unit.Operations().Settings().has_value()) << "the unit keeps the settings it was sent";
}

TEST_F(BuildersAgainstUnits, ProgrammedBlocksLandWhereTheImageHoldsThemAndReadBack) {
  fixture.settings.AreaFlags = 0;  // main flash only
  for (std::uint16_t block = 0; block < 512; block += link::kBlocksPerRequest) {
    ASSERT_EQ(Status(link::FillProgramBlockRequest(message, TransferArea::Main, block, fixture.Sources())),
              link::kStatusAck)
        << "block " << block;
  }
  const auto chip = unit.Operations().Chip().Area(ChipArea::Main);
  EXPECT_TRUE(std::equal(chip.begin(), chip.begin() + 512 * 1024, fixture.images->MainFlashImage.begin()));

  const std::vector<Bytes> replies =
      Send(link::FillReadBlockRequest(message, TransferArea::Main, 4, fixture.Sources()));
  ASSERT_EQ(replies.size(), 1u);
  const Bytes& reply = replies.front();
  ASSERT_EQ(reply.size(), link::kDataReplyLength);
  EXPECT_TRUE(std::equal(reply.begin() + link::kPayloadOffset, reply.end() - link::kCheckWordLength,
                         fixture.images->MainFlashImage.begin() + 4096));
}

}  // namespace
}  // namespace tamselgp::sim
