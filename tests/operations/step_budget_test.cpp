// The budgets of the steps: the rule (a fixed 15 s and the flash work of the areas a step covers, at the
// documented figures per KiB), and the engine loading each step's budget into the reply watchdog.
#include "operations/step_budget.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace tamselgp::operations {
namespace {

using link::PendingCode;
using testing::Reply;

// Area flags of the settings.
constexpr std::uint8_t kProgramData = 0x01;
constexpr std::uint8_t kEraseExt = 0x02;
constexpr std::uint8_t kEraseData = 0x04;
constexpr std::uint8_t kProgramExt = 0x08;

/// 8 MiB of main flash, 32 KiB of extended flash (128 units of 256 bytes), 256 KiB of data flash: 8480 KiB.
chip::ChipDescriptor LargeChip() {
  chip::ChipDescriptor chip;
  chip.MainFlashKB = chip.MainFlashParam = 8192;
  chip.ExtFlashUnits = chip.ExtFlashParam = 128;
  chip.DataFlashKB = 256;
  chip.DataFlashParam = 1024;
  return chip;
}

TEST(StepBudgetTest, TheFixedPartAndTheFlashWorkOfTheAreasEachStepCovers) {
  // Expected ticks worked out by hand: 500 + the KiB covered × the figure per KiB / 30 ms, rounded up.
  const chip::ChipDescriptor large = LargeChip();
  chip::ChipDescriptor small;
  small.MainFlashKB = 16;
  const struct {
    const char* name;
    PendingCode pending;
    const chip::ChipDescriptor* chip;
    std::uint8_t areaFlags;
    int ticks;
  } cases[] = {
      {"blank check of 16 KiB: 80 ms", PendingCode::BlankCheck, &small, 0, 503},
      {"blank check of every area, whatever the flags: 42.4 s", PendingCode::BlankCheck, &large, 0, 1914},
      {"erase of the main flash: 245.76 s", PendingCode::Erase, &large, kProgramExt | kProgramData, 8692},
      {"erase with the extended and data flash: 254.4 s", PendingCode::Erase, &large, kEraseExt | kEraseData, 8980},
      {"erase with the extended flash", PendingCode::Erase, &large, kEraseExt, 8724},
      {"verify of the main flash: 163.84 s", PendingCode::Verify, &large, kEraseExt | kEraseData, 5962},
      {"verify of the programmed areas: 169.6 s", PendingCode::Verify, &large, kProgramExt | kProgramData, 6154},
      {"verify of the extended flash: 0.64 s", PendingCode::ExtVerify, &large, 0, 522},
      {"verify of the data flash: 5.12 s", PendingCode::DataVerify, &large, 0, 671},
      {"checksums of every area", PendingCode::ReadChecksum, &large, 0, 6154},
      {"a program block", PendingCode::ProgramMain, &large, 0, 500},
      {"a read block", PendingCode::ReadDataFlash, &large, 0, 500},
      {"a download block", PendingCode::MainBlock, &large, 0, 500},
      {"the download configuration", PendingCode::DownloadConfig, &large, 0, 500},
      {"the option write", PendingCode::OptionWrite, &large, 0, 500},
      {"a firmware block", PendingCode::FirmwareUpgrade, &large, 0, 500},
  };
  for (const auto& c : cases) {
    model::ProgramSettings settings;
    settings.AreaFlags = static_cast<std::uint8_t>(0x80 | c.areaFlags);  // the chip's own bits change nothing
    EXPECT_EQ(StepBudget(c.pending, *c.chip, settings), c.ticks) << c.name;
  }
  EXPECT_EQ(LongestStepBudget(large), 8980) << "the erase of every area";
  EXPECT_EQ(LongestStepBudget(small), 516) << "the erase of its 16 KiB: 480 ms";
}

TEST(StepBudgetTest, ABudgetNeverOverrunsTheWatchdog) {
  chip::ChipDescriptor huge;
  huge.MainFlashKB = 0xFFFF;
  model::ProgramSettings settings;
  EXPECT_EQ(StepBudget(PendingCode::Erase, huge, settings), 0xFFFF);
}

class StepWatchdogTest : public testing::EngineFixture {
 protected:
  void SetUp() override {
    UseChip(8192, 128, 256);
    settings.AreaFlags = kEraseExt | kEraseData | kProgramExt | kProgramData;
    settings.ProgramExtFlash = settings.ProgramDataFlash = true;
  }
  int Budget(PendingCode pending) const { return StepBudget(pending, chip, settings); }
};

TEST_F(StepWatchdogTest, EveryStepOfTheAutomaticSequenceLoadsItsOwnBudget) {
  BeginAuto(0);
  EXPECT_EQ(Ch(0).ReplyWatchdog, Budget(PendingCode::BlankCheck));
  Feed(0, Reply({6, 0x01}));  // not blank: the erase follows
  EXPECT_EQ(Ch(0).PendingCommand, PendingCode::Erase);
  EXPECT_EQ(Ch(0).ReplyWatchdog, Budget(PendingCode::Erase));
  Ack(0);
  EXPECT_EQ(Ch(0).PendingCommand, PendingCode::ProgramMain);
  EXPECT_EQ(Ch(0).ReplyWatchdog, link::kWatchdogOnStart) << "a block's budget";
  Ticks(7);
  ASSERT_LT(Ch(0).ReplyWatchdog, link::kWatchdogOnStart);
  Ack(0);
  EXPECT_EQ(Ch(0).ReplyWatchdog, link::kWatchdogOnStart) << "each accepted block loads it again";
  Begin(StartVerify, 0);
  EXPECT_EQ(Ch(0).ReplyWatchdog, Budget(PendingCode::Verify));
}

TEST_F(StepWatchdogTest, AnEraseOfALargeChipIsGivenItsBudgetNotFifteenSeconds) {
  Begin(StartErase, 0);
  const int budget = Budget(PendingCode::Erase);
  ASSERT_GT(budget, link::kWatchdogOnStart);
  for (int tick = 1; tick < budget; ++tick) engine.SupervisionTick();
  EXPECT_EQ(Ch(0).Busy, 1);
  Ack(0);  // after 4.5 minutes: a good chip still passes
  EXPECT_EQ(Lines(0).back(), "Chip has been erased!");
  Quiet();
  ASSERT_FALSE(reporter.ended.empty());
  EXPECT_EQ(reporter.ended.back().second.result, OperationResult::Passed);

  Begin(StartErase, 0);
  for (int tick = 0; tick < budget; ++tick) engine.SupervisionTick();
  EXPECT_EQ(Lines(0).back(), "命令执行操作超时！") << "a lost reply still fails";
  EXPECT_EQ(reporter.ended.back().second.result, OperationResult::TimedOut);
}

}  // namespace
}  // namespace tamselgp::operations
