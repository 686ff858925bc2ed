// The download into a simulated unit and the off-line pass its restart starts: the configuration block is
// laid out, closed and scrambled here by hand, the images sent in data blocks, and the chip judged after
// the pass by its contents and by the notices the unit sent.
#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include "link/frame_codec.h"
#include "unit_requests.h"

namespace tamselgp::sim::test {
namespace {

constexpr std::uint16_t kMainKiB = 16;

std::uint32_t Crc(const Bytes& bytes) {
  boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false> crc;
  crc.process_bytes(bytes.data(), bytes.size());
  return crc.checksum();
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed ^ (i * 13) ^ (i >> 9));
  return bytes;
}

/// Closes bytes 0..at-1 of the block with a check word and the negated sum over 0..at+1.
void Close(Bytes& block, std::size_t at) {
  Put16(block, at, link::CheckWord(std::span<const std::uint8_t>(block).first(at)));
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < at + 2; ++i) sum = static_cast<std::uint16_t>(sum + block[i]);
  Put16(block, at + 2, static_cast<std::uint16_t>(0x10000 - sum));
}

/// The 2,048-byte configuration block before scrambling (offset 0 is offset 8 of the request).
Bytes ConfigBlock(const ParamFields& f, std::uint8_t configFill) {
  Bytes block(2048, 0x77);
  const char tag[] = "HRZW";
  std::copy(tag, tag + 4, block.begin());
  const Bytes param = ParamBlock(f);
  std::copy(param.begin(), param.end(), block.begin() + 4);
  Close(block, 252);
  Close(block, 508);
  std::copy(block.begin(), block.begin() + 512, block.begin() + 512);
  std::fill(block.begin() + 1024, block.end(), configFill);
  return block;
}

Bytes Scrambled(Bytes block, std::uint16_t key) {
  const auto mask = static_cast<std::uint16_t>(key ^ link::kScrambleMask);
  for (std::size_t i = 0; i < block.size(); i += 2) {
    block[i] ^= static_cast<std::uint8_t>(mask);
    block[i + 1] ^= static_cast<std::uint8_t>(mask >> 8);
  }
  return block;
}

Bytes RestartRequest() {
  Bytes r = {link::kCmdRestart, 'R', 'E', 'S', 'T', 0xA8, 2, 0, 0, 0};
  testing::AppendCheckWord(r);
  return r;
}

std::uint8_t Status(SimulatedUnit& unit, const Bytes& request) {
  const auto messages = Exchange(unit, request);
  return messages.size() == 1 ? link::CheckReply(messages[0]) : 0xFF;
}

struct Images {
  Bytes main = Pattern(kMainKiB * 1024, 0x11);
  Bytes data = Pattern(4096, 0x22);
  Bytes ext = Pattern(4096, 0x33);

  ParamFields Fields() const {
    ParamFields f;
    f.mainKiB = kMainKiB;
    f.mainSum = Crc(main);
    f.dataSum = Crc(data);
    f.extSum = Crc(ext);
    return f;
  }
};

/// Sends the configuration and every block of the three images, as a download does.
void Download(SimulatedUnit& unit, const Images& images, const ParamFields& f, std::uint16_t key = 0x1234) {
  ASSERT_EQ(Status(unit, Request(link::kCmdDownloadConfig, key, Scrambled(ConfigBlock(f, 0xC5), key))),
            link::kStatusAck);
  for (std::uint16_t block = 0; block < kMainKiB; block += 4) {
    const Bytes slice(images.main.begin() + block * 1024, images.main.begin() + (block + 4) * 1024);
    ASSERT_EQ(Status(unit, Request(link::kCmdMainDataBlock, block, slice)), link::kStatusAck);
  }
  ASSERT_EQ(Status(unit, Request(link::kCmdExtDataBlock, 0, images.ext)), link::kStatusAck);
  ASSERT_EQ(Status(unit, Request(link::kCmdMainDataBlock, kMainKiB, images.data)), link::kStatusAck)
      << "data flash blocks follow the main flash's KiB";
}

Bytes Head(std::span<const std::uint8_t> bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

TEST(SimulatedDownloadTest, DownloadKeepsTheSettingsAndTheImages) {
  SimulatedUnit unit;
  const Images images;
  Download(unit, images, images.Fields());
  const UnitOperations& ops = unit.Operations();
  ASSERT_TRUE(ops.Settings());
  EXPECT_EQ(Head(ops.Settings()->Bytes(), 2048), ConfigBlock(images.Fields(), 0xC5)) << "scrambling undone";
  EXPECT_EQ(Head(ops.Downloaded().main, images.main.size()), images.main);
  EXPECT_EQ(Head(ops.Downloaded().data, images.data.size()), images.data);
  EXPECT_EQ(Head(ops.Downloaded().ext, images.ext.size()), images.ext);
  EXPECT_TRUE(ops.Chip().IsBlank(ChipArea::Main, {0, kChipMainSize})) << "a download leaves the chip alone";
}

TEST(SimulatedDownloadTest, DamagedConfigurationBlocksAreRefused) {
  const ParamFields f = Images().Fields();
  const Bytes good = ConfigBlock(f, 0xC5);
  struct Case {
    const char* name;
    Bytes block;
    std::uint16_t scrambleKey;
  };
  Bytes badTag = good;
  badTag[0] = 'X';
  Bytes firstSectionChanged = good;
  firstSectionChanged[100] ^= 1;  // its check word no longer fits
  Bytes sumBroken = good;
  sumBroken[255] ^= 1;  // the negated sum at 254 no longer closes the section
  Bytes copyDiffers = good;
  copyDiffers[600] ^= 1;
  const Case cases[] = {
      {"scrambled with another key", good, 0x4321},
      {"wrong tag", badTag, 0x1234},
      {"first section's check word", firstSectionChanged, 0x1234},
      {"first section's negated sum", sumBroken, 0x1234},
      {"second copy differs", copyDiffers, 0x1234},
  };
  for (const Case& c : cases) {
    SimulatedUnit unit;
    EXPECT_EQ(Status(unit, Request(link::kCmdDownloadConfig, 0x1234, Scrambled(c.block, c.scrambleKey))),
              link::kStatusPacketCheckSumError)
        << c.name;
    EXPECT_FALSE(unit.Operations().Settings()) << c.name;
  }
}

struct PassResult {
  std::vector<std::uint8_t> stages;
  std::uint8_t result{0};
};

/// Restarts the unit; checks the acknowledge comes first and collects the notices after it.
PassResult Restart(SimulatedUnit& unit) {
  const std::vector<Bytes> messages = Exchange(unit, RestartRequest());
  PassResult pass;
  EXPECT_FALSE(messages.empty());
  if (messages.empty()) return pass;
  EXPECT_EQ(link::CheckReply(messages[0]), link::kStatusAck);
  for (std::size_t i = 1; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].size(), link::kNoticeLength);
    EXPECT_TRUE(link::NoticeBalanced(messages[i]));
    pass.stages.push_back(messages[i][1]);
    pass.result = messages[i][2];
  }
  return pass;
}

TEST(SimulatedDownloadTest, RestartProgramsTheDownloadIntoTheChipAndReportsEachStage) {
  UnitBehaviour oldChip;
  oldChip.notBlank = true;
  SimulatedUnit unit(oldChip);
  const Images images;
  ParamFields f = images.Fields();
  f.areaSummary = 0x08;  // set option bytes after programming
  Download(unit, images, f);
  const PassResult pass = Restart(unit);
  const std::vector<std::uint8_t> stages = {0x10, 0x20, 0x30, 0x40, 0x40, 0x50, 0x50,
                                            0x56, 0x56, 0xA0, 0x70, 0x80, 0x75, 0xF0};
  EXPECT_EQ(pass.stages, stages);
  EXPECT_EQ(pass.result, link::kNoticeResultSuccess);
  const TargetChip& chip = unit.Operations().Chip();
  EXPECT_EQ(Head(chip.Area(ChipArea::Main), images.main.size()), images.main);
  EXPECT_EQ(Head(chip.Area(ChipArea::Data), images.data.size()), images.data);
  EXPECT_EQ(Head(chip.Area(ChipArea::Ext), images.ext.size()), images.ext);
  EXPECT_EQ(Head(chip.Config(), 1024), Bytes(1024, 0xC5));
  EXPECT_EQ(unit.Counters().chipsCompleted, 1);
}

TEST(SimulatedDownloadTest, PassOnABlankChipSkipsTheEraseAndAWrongSumFailsIt) {
  SimulatedUnit unit;
  const Images images;
  ParamFields f = images.Fields();
  f.dataSum ^= 0xFFFF;
  Download(unit, images, f);
  const PassResult pass = Restart(unit);
  const std::vector<std::uint8_t> stages = {0x10, 0x20, 0x40, 0x40, 0x50, 0x50, 0x56, 0x56, 0x70, 0x80, 0xF0};
  EXPECT_EQ(pass.stages, stages) << "no erase, and the pass stops at the data flash verification";
  EXPECT_NE(pass.result, link::kNoticeResultSuccess);
}

TEST(SimulatedDownloadTest, OfflineFaultsEndThePassWithTheirResult) {
  const Images images;
  struct Case {
    const char* fault;
    std::uint8_t result;
  };
  for (const Case& c : {Case{"status=offline:0xE1", 0xE1}, Case{"notice-fail", 0xE2}}) {
    UnitBehaviour behaviour;
    ASSERT_TRUE(ApplyFault(c.fault, behaviour));
    SimulatedUnit unit(behaviour);
    Download(unit, images, images.Fields());
    const PassResult pass = Restart(unit);
    EXPECT_EQ(pass.stages.back(), 0xF0) << c.fault;
    EXPECT_EQ(pass.result, c.result) << c.fault;
  }
}

TEST(SimulatedDownloadTest, LostRestartReplyOrLostPassNotices) {
  const Images images;
  for (const char* fault : {"lost-reply=restart", "lost-reply=offline"}) {
    UnitBehaviour behaviour;
    ASSERT_TRUE(ApplyFault(fault, behaviour));
    SimulatedUnit unit(behaviour);
    Download(unit, images, images.Fields());
    const std::vector<Bytes> messages = Exchange(unit, RestartRequest());
    ASSERT_FALSE(messages.empty()) << fault;
    const bool restartLost = std::string_view(fault) == "lost-reply=restart";
    EXPECT_EQ(messages.size() == 1, !restartLost) << fault;
    EXPECT_EQ(messages.front()[0] == link::kNoticeMarker, restartLost) << fault;
    EXPECT_EQ(unit.Counters().chipsCompleted, restartLost ? 1 : 0) << fault;
    EXPECT_EQ(Head(unit.Operations().Chip().Area(ChipArea::Main), images.main.size()), images.main)
        << fault << ": the pass ran";
  }
}

TEST(SimulatedDownloadTest, RestartWithoutADownloadIsOnlyAcknowledged) {
  SimulatedUnit unit;
  const PassResult pass = Restart(unit);
  EXPECT_TRUE(pass.stages.empty());
}

}  // namespace
}  // namespace tamselgp::sim::test
