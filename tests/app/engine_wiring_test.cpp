#include <gtest/gtest.h>

#include "link_fixture.h"

namespace tamselgp::app {
using window::GaugeColour;
namespace {

using testing::Bytes;
using testing::Frame;
using testing::Reply;

class EngineWiringTest : public testing::LinkFixture {
 protected:
  /// The requests written to the channel's port from write number `from` on, decoded.
  std::vector<Bytes> SentSince(int channel, std::size_t from) {
    std::vector<Bytes> requests;
    for (std::size_t i = from; i < ports[channel].writes.size(); ++i) {
      Bytes in = ports[channel].writes[i];
      std::size_t inLength = in.size();
      Bytes out(in.size());
      std::size_t outLength = 0;
      EXPECT_EQ(link::DecodeFrame(in, inLength, out, outLength), 0);
      out.resize(outLength);
      requests.push_back(out);
    }
    return requests;
  }
};

// The station's chip, settings and images are what the engine builds from, and replies reach it through
// the station's receive path.
TEST_F(EngineWiringTest, DownloadOfTheSelectedChipThroughTheStation) {
  StartIdentified(1);
  SelectPart("R7F701401xxxx");  // 256 KiB main, 32 KiB ext
  Writable().Settings().ProgramExtFlash = true;
  Writable().Settings().ProgramDataFlash = false;
  const std::size_t writesBefore = ports[0].writes.size();
  const std::size_t linesBefore = Lines().size();

  Begin(operations::StartDownload, 0);
  for (int i = 0; i < 1 + 64 + 8; ++i) Feed(0, Frame(Reply({0x00})));
  // The download passes once the unit has kept quiet for a moment; then the unit is restarted.
  for (int tick = 0; tick < operations::kConfirmTicksMax; ++tick) station->Core().SupervisionTick();

  const std::vector<Bytes> sent = SentSince(0, writesBefore);
  ASSERT_EQ(sent.size(), 1u + 64u + 8u + 1u);
  EXPECT_EQ(sent[0][0], link::kCmdDownloadConfig);
  for (std::size_t i = 1; i <= 64; ++i) ASSERT_EQ(sent[i][0], link::kCmdMainDataBlock) << i;
  for (std::size_t i = 65; i < 73; ++i) ASSERT_EQ(sent[i][0], link::kCmdExtDataBlock) << i;
  EXPECT_EQ(sent.back()[0], link::kCmdRestart);
  // The target bytes of a block request are the selected chip's.
  EXPECT_EQ(sent[1][3], station->Core().Chip().FamilyCode);
  EXPECT_EQ(sent[1][4], station->Core().Chip().SeriesCode);
  EXPECT_EQ(sent[1][5], station->Core().Chip().ChipIndex);
  EXPECT_EQ(TextsSince(linesBefore).back(), "编程器 1 : Download Success!");
  EXPECT_EQ(station->Core().Engine().DownloadOkCount(), 1);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);
}

}  // namespace
}  // namespace tamselgp::app
