// The configuration block of a project: the download builder's block for unit 0, and every field the
// apply step takes back out of it landing in its own place.
#include <gtest/gtest.h>

#include <array>

#include "link/download_requests.h"
#include "link/project_config.h"
#include "request_fixture.h"

namespace tamselgp::link {
namespace {

TEST(ProjectConfigTest, IsTheUnscrambledDownloadConfigurationOfUnitZero) {
  RequestFixture f;
  f.random.Seed(9);
  const image::ProjectConfigBytes block = ProjectConfigBlock(f.Sources());
  f.random.Seed(9);
  std::array<std::uint8_t, kDownloadConfigLength> request{};
  ASSERT_EQ(FillDownloadConfigRequest(request, 0x1234, 0, f.Sources()), kDownloadConfigLength);
  ScrambleDownloadConfig(request, 0x1234);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), request.begin() + kScrambledFirst));
}

// Values that differ from each other and from a fresh station's, so a field read from a neighbour's
// offset or with the wrong width shows.
TEST(ProjectConfigTest, ApplyPutsEveryFieldBackInItsPlace) {
  RequestFixture f;
  f.settings.ClockIndex = 6;
  f.settings.SerialLength = 9;
  f.settings.SerialAddress = 0x00ABCDEF;
  f.chip.ExtFlashParam = 130;
  const image::ProjectConfigBytes block = ProjectConfigBlock(f.Sources());

  chip::ChipDescriptor chip;
  chip::ChipConfigBlock config;
  model::ProgramSettings settings;
  image::ImageSums sums;
  std::uint8_t optionByte = 0;
  ApplyProjectConfig(block, {chip, config, settings, sums, optionByte});

  const auto chipFields = [](const chip::ChipDescriptor& c) {
    return std::vector<std::uint32_t>{c.SeriesCode,     c.ChipIndex,     c.GroupCode,  c.SpareByte, c.MainFlashParam,
                                      c.DataFlashParam, c.ExtFlashParam, c.ChipWordA,  c.ChipWordB, c.ProtectionByte,
                                      c.PresetWord,     c.PresetByteA,   c.PresetByteB};
  };
  EXPECT_EQ(chipFields(chip), chipFields(f.chip));
  const auto settingFields = [](const model::ProgramSettings& s) {
    return std::vector<std::uint32_t>{s.AutoDetectMode, s.PowerOnSettle,   s.PowerOffSettle,  s.PowerFlags,
                                      s.InterfaceFlags, s.AreaFlags,       s.AreaSummary,     s.ClockIndex,
                                      s.CpuClockIndex,  s.ChipInsertTicks, s.ChipRemoveTicks, s.SerialFlags,
                                      s.SerialLength,   s.SerialAddress,   s.SerialNumber,    s.QuantityLimit};
  };
  EXPECT_EQ(settingFields(settings), settingFields(f.settings));
  const auto sumFields = [](const image::ImageSums& s) {
    return std::vector<std::uint32_t>{s.MainVerifySum, s.MainBinarySum, s.MainMakerSum,
                                      s.DataVerifySum, s.DataBinarySum, s.DataMakerSum,
                                      s.ExtVerifySum,  s.ExtBinarySum,  s.ExtMakerSum};
  };
  EXPECT_EQ(sumFields(sums), sumFields(f.sums));
  EXPECT_EQ(config.Bytes, f.config.Bytes);
  EXPECT_EQ(config.ConfigMakerSum, f.config.ConfigMakerSum);
  EXPECT_EQ(config.ConfigBinarySum, f.config.ConfigBinarySum);
  EXPECT_EQ(optionByte, 0x66);
  // The windows are not taken from the block.
  EXPECT_EQ(chip.MainFlashStart, chip::ChipDescriptor{}.MainFlashStart);
  EXPECT_EQ(chip.DataFlashStart, chip::ChipDescriptor{}.DataFlashStart);
}

}  // namespace
}  // namespace tamselgp::link
