/*
 * Drives the download operation through EngineFixture's fake ports. Begin starts it, Ack feeds a
 * framed status reply, Quiet runs supervision ticks, and Sent decodes every request written. A
 * download sends a configuration request carrying a random key, then one request per 4 KiB block,
 * area after area. Only after quiet ticks does it report success, count it and send a restart. A
 * failing reply, or a block outside the image, ends the channel with no restart.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

using testing::Bytes;
using testing::Reply;
using testing::Request;

class DownloadTest : public testing::EngineFixture {};

TEST_F(DownloadTest, MainFlashOf512KiBGoesIn128BlocksThenRestarts) {
  // 512 KiB at 4 KiB a request gives the 128 block requests the loop expects, with arguments 0, 4,
  // …, 508 counted in KiB.
  UseChip(512);
  // The first draw of the fake random source becomes the argument of the configuration request
  // checked below.
  random.values = {0x1234};
  Begin(StartDownload, 0);
  ASSERT_EQ(Sent(0).size(), 1u);
  EXPECT_EQ(LastSent(0).Code(), link::kCmdDownloadConfig);
  EXPECT_EQ(LastSent(0).Argument(), 0x1234);  // the key travels in clear
  EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::DownloadConfig);
  // Until the configuration is acknowledged the gauge runs to 500; after it, the gauge runs to the
  // main flash size in KiB, 512 here.
  EXPECT_EQ(Gauge(0).maximum, 500);

  Ack(0);
  EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::MainBlock);
  EXPECT_EQ(Gauge(0).maximum, 512);
  for (int i = 0; i < 128; ++i) {
    ASSERT_EQ(LastSent(0).Code(), link::kCmdMainDataBlock) << i;
    ASSERT_EQ(LastSent(0).Argument(), 4 * i);
    ASSERT_EQ(engine.DownloadOkCount(), 0);
    // Status 0x00 and status 0x06 both count as acknowledgements, alternating block by block, and
    // none of them counts a success yet.
    Ack(0, i % 2 == 0 ? 0x00 : 0x06);
  }
  // The pass is told, counted and the unit restarted once the unit has kept quiet for a moment.
  EXPECT_EQ(Sent(0).size(), 1u + 128u);
  EXPECT_EQ(engine.DownloadOkCount(), 0);
  Quiet();
  const std::vector<Request> sent = Sent(0);
  // One configuration, 128 blocks and the restart.
  ASSERT_EQ(sent.size(), 1u + 128u + 1u);
  EXPECT_EQ(sent.back().Code(), link::kCmdRestart);
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"Start Data Downloading ......", "Download Main Memory Data ......",
                                                "Download Success!"}));
  EXPECT_EQ(engine.DownloadOkCount(), 1);
  EXPECT_EQ(Ch(0).Busy, 0);
  EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::Idle);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);

  // The restart's reply meets an idle channel: no line, no second success.
  const std::size_t before = reporter.lines.size();
  Ack(0);
  EXPECT_EQ(reporter.lines.size(), before);
  EXPECT_EQ(engine.DownloadOkCount(), 1);
}

TEST_F(DownloadTest, MainThenExtThenDataFlashAndOneSuccess) {
  UseChip(8, 32, 8);  // two blocks in each area
  settings.ProgramExtFlash = true;
  settings.ProgramDataFlash = true;
  Begin(StartDownload, 0);
  // One configuration and six blocks (two per area) make the seven acknowledgements.
  for (int i = 0; i < 7; ++i) Ack(0);
  Quiet();
  std::vector<std::pair<int, int>> requests;
  // Only block requests keep their argument; the random configuration key and the restart's
  // argument are recorded as 0 so the comparison stays fixed.
  for (const Request& r : Sent(0))
    requests.emplace_back(r.Code(), (r.Code() == 0x55 || r.Code() == 0x5A) ? r.Argument() : 0);
  // Data flash blocks are numbered on from the end of the main flash.
  EXPECT_EQ(requests, (std::vector<std::pair<int, int>>{
                          {0x53, 0}, {0x55, 0}, {0x55, 4}, {0x5A, 0}, {0x5A, 4}, {0x55, 8}, {0x55, 12}, {0x8A, 0}}));
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"Start Data Downloading ......", "Download Main Memory Data ......",
                                                "Start to Download Ext. User Data.......",
                                                "Start to Donwload Data Flash Data......", "Download Success!"}));
  EXPECT_EQ(engine.DownloadOkCount(), 1);
}

TEST_F(DownloadTest, FailedBlockEndsTheChannelWithoutSuccess) {
  UseChip(16);
  Begin(StartDownload, 0);
  Ack(0);
  Ack(0);
  // The first acknowledgement answers the configuration and the second answers block 0; block 1's
  // status 0xE2 ends the channel with the program error line.
  Ack(0, 0xE2);
  EXPECT_EQ(Lines(0).back(), "Program Error!");
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  EXPECT_EQ(Ch(0).Busy, 0);
  EXPECT_EQ(engine.DownloadOkCount(), 0);
  EXPECT_EQ(Sent(0).size(), 3u);  // no further block, no restart
}

TEST_F(DownloadTest, ThreeChannelsAtTheirOwnPaceOneFailing) {
  UseChip(16);  // four blocks
  // Seven distinct draws, so configurations started one after another carry different keys.
  random.values = {11, 22, 33, 44, 55, 66, 77};
  for (int c = 0; c < 3; ++c) Begin(StartDownload, c);
  // Each channel's configuration carries a key drawn for it.
  EXPECT_NE(LastSent(0).Argument(), LastSent(1).Argument());
  EXPECT_NE(LastSent(1).Argument(), LastSent(2).Argument());
  EXPECT_NE(LastSent(0).Argument(), LastSent(2).Argument());

  Ack(2);  // channel 2 runs ahead
  for (int i = 0; i < 4; ++i) Ack(2);
  Ack(0);
  Ack(1);
  Ack(1, 0x23);  // a reply with a bad check word
  for (int i = 0; i < 4; ++i) Ack(0);
  Quiet();

  EXPECT_EQ(Lines(0).back(), "Download Success!");
  EXPECT_EQ(Lines(2).back(), "Download Success!");
  // The code 035 is the reply's status 0x23 written in decimal.
  EXPECT_EQ(Lines(1).back(), "操作失败！错误代码: 035");
  EXPECT_EQ(Gauge(1).colour, GaugeColour::Red);
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Blue);
  EXPECT_EQ(engine.DownloadOkCount(), 2);
  // Channel 1 stops at the block whose reply failed, while channel 0 goes on to its restart.
  EXPECT_EQ(Sent(1).back().Code(), link::kCmdMainDataBlock);
  EXPECT_EQ(Sent(0).back().Code(), link::kCmdRestart);
}

TEST_F(DownloadTest, ProgressNoticeDuringATransferDoesNotAdvanceIt) {
  UseChip(16);
  Begin(StartDownload, 0);
  Ack(0);
  // A progress notice arrives while block 0 awaits its reply; it neither sends the next block nor
  // counts one.
  Feed(0, testing::Notice(0x40, 0, 0, 16));
  EXPECT_EQ(Sent(0).size(), 2u);
  EXPECT_EQ(Ch(0).BlockCounter, 0);
  EXPECT_EQ(Ch(0).PendingCommand, link::PendingCode::MainBlock);
  Ack(0);
  // Only the acknowledgement that follows moves on to block 1, at KiB 4.
  EXPECT_EQ(LastSent(0).Argument(), 4);
}

TEST_F(DownloadTest, BlockOutsideTheImageIsNotSentAndFails) {
  UseChip(16);
  chip.MainImageBase = image::kMainImageSize - 8 * 1024;  // the image holds two of the four blocks
  Begin(StartDownload, 0);
  Ack(0);
  Ack(0);
  // Blocks 0 and 1 lie inside the image; the third acknowledgement finds block 2 outside it, so
  // only configuration, block 0 and block 1 were written.
  Ack(0);
  EXPECT_EQ(Sent(0).size(), 3u);
  EXPECT_EQ(Lines(0).back(), "Address Error!");
  EXPECT_EQ(Gauge(0).colour, GaugeColour::Red);
  EXPECT_EQ(engine.DownloadOkCount(), 0);
}

}  // namespace
}  // namespace tamselgp::operations
