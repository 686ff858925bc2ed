// The firmware upgrade in the station: the file at start-up, the operator's command, units found in boot
// mode, and Timer2's search once every channel in use is upgraded.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/firmware_packer.h"
#include "link_fixture.h"
#include "operations/step_budget.h"
#include "platform/mt_random.h"
#include "support/log_folder.h"

namespace tamselgp::app {
using window::ControlId;
using window::GaugeColour;
namespace {

using testing::Bytes;
using testing::Frame;
using testing::IdentifyReply;

/// A firmware file packed from `size` patterned image bytes.
std::string PackedFirmware(std::size_t size, std::uint16_t end = 0) {
  Bytes image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 11 + 5);
  platform::MtRandom random;
  random.Seed(5);
  Bytes file = link::PackFirmware(image, random).value();
  if (end != 0) {  // the same file with another end under its word mask, its sum mended
    const std::uint16_t mask = static_cast<std::uint16_t>(file[15] | file[16] << 8);
    std::uint32_t sum = 0;
    file[17] = static_cast<std::uint8_t>(end ^ mask);
    file[18] = static_cast<std::uint8_t>((end ^ mask) >> 8);
    for (std::size_t i = 0; i + 4 < file.size(); ++i) sum += file[i];
    for (std::size_t i = 0; i < 4; ++i) file[file.size() - 4 + i] = static_cast<std::uint8_t>(sum >> 8 * i);
  }
  return {file.begin(), file.end()};
}

class FirmwareCommandsTest : public testing::LinkFixture {
 protected:
  /// A boot-mode unit's identify reply.
  static Bytes BootReply() { return Frame(IdentifyReply("TamselBOOT V1.02", {'W', 'M'})); }
  /// The reply a unit gives to each block.
  static Bytes BlockReply() { return Frame(testing::Reply({0x06})); }
  /// The command code of each request written to the channel's port (0 for one that does not decode).
  std::vector<std::uint8_t> Codes(int channel) const {
    std::vector<std::uint8_t> codes;
    for (const Bytes& frame : ports[channel].writes) {
      Bytes in = frame;
      std::size_t inLength = in.size();
      Bytes out(in.size());
      std::size_t outLength = 0;
      link::DecodeFrame(in, inLength, out, outLength);
      codes.push_back(outLength > 0 ? out[0] : 0);
    }
    return codes;
  }
  std::uint8_t LastCode(int channel) const { return Codes(channel).back(); }
  std::size_t Writes(int channel) const { return ports[channel].writes.size(); }
  void Ticks(int count) {
    for (int tick = 0; tick < count; ++tick) station->Core().SupervisionTick();
  }
  /// The Timer1 ticks in which a unit may refuse the finishing request; a unit that restarts says nothing.
  void FinishWait() { Ticks(operations::kFirmwareFinishWait); }
  /// The unit restarts after the finishing request and, asked for its identity, answers with `identity`;
  /// then long enough for a pass to be told.
  void RestartAnswering(int channel, const Bytes& identity) {
    FinishWait();
    ASSERT_EQ(ports[channel].writes.back(), Bytes(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end()));
    Feed(channel, identity);
    Ticks(operations::kConfirmTicksMax);
  }
  static Bytes UpgradedReply() { return Frame(IdentifyReply("TamselGP8800 V2.08")); }
  /// How many firmware blocks the channel's port has been sent.
  long BlocksSent(int channel) const {
    const std::vector<std::uint8_t> codes = Codes(channel);
    return std::count(codes.begin(), codes.end(), 0xB7);
  }
  std::string RecordText() const { return testing::ReadFile(station->Core().Recorder().File()); }
};

TEST_F(FirmwareCommandsTest, StartUpReadsTheFileAndReportsOnlyARefusal) {
  struct Case {
    const char* name;
    std::string file;
    bool ready;
    const char* line;
  };
  const Case cases[] = {
      {"packed", PackedFirmware(3000), true, nullptr},
      {"not a firmware file", "x", false, nullptr},
      {"end below start", PackedFirmware(3000, 4000), false,
       "Firmware file \"Kelvane.FWR\" refused: firmware end 4000 lies below the firmware start 4096."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewStation();
    workDir.Write("Kelvane.FWR", c.file);
    prompter.messages.clear();
    Start();
    EXPECT_EQ(station->Core().Firmware().Ready, c.ready);
    EXPECT_TRUE(prompter.messages.empty());
    const std::vector<std::string> texts = TextsSince(0);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), c.line ? c.line : texts.back());
    EXPECT_EQ(texts.back().starts_with("Hello TamselStudio User!"), c.line == nullptr) << texts.back();
  }
}

TEST_F(FirmwareCommandsTest, TheCommandUpgradesEveryFoundChannelIdentifiedOrNotBusyOrNot) {
  StartWithUnits(3, PackedFirmware(3000));
  station->Core().SearchTick();
  for (int c = 0; c < 3; ++c) Feed(c, Frame(IdentifyReply("TamselGP8800")));
  Begin(operations::StartErase, 1);
  Writable().Engine().PrepareSearch(1, "COM4");  // searched again while its erase runs: not identified, busy
  ASSERT_EQ(station->Core().Channel(1).Identified, 0);
  ASSERT_EQ(station->Core().Channel(1).Busy, 1);
  Writable().State().FoundCount = 2;
  const Bytes frame = Frame(testing::Reply({0x06}));
  Feed(0, Bytes(frame.begin(), frame.begin() + 3));  // a reply begun, held in the receive buffer
  ASSERT_NE(station->Core().Channel(0).RxCount, 0);
  const std::size_t before = Lines().size();
  station->Activate(ControlId::DoFirmwareUpgrade1);
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(station->Core().State().FirmwareUpgrading);
  for (int c : {0, 1}) {
    EXPECT_EQ(LastCode(c), 0xB7) << c;
    EXPECT_EQ(station->Core().Channel(c).Identified, 1) << c;
    EXPECT_EQ(station->Core().Channel(c).PendingCommand, link::PendingCode::FirmwareUpgrade) << c;
  }
  EXPECT_EQ(station->Core().Channel(0).RxCount, 0);
  EXPECT_EQ(Writes(2), 1u) << "channel 2 lies beyond FoundCount: only its identify request";
  EXPECT_EQ(TextsSince(before),
            (std::vector<std::string>{"编程器 1 : 开始升级编程器固件......", "编程器 2 : 开始升级编程器固件......"}));
}

TEST_F(FirmwareCommandsTest, BootUnitsAreUpgradedAndSearchedAgainOnceEveryChannelInUseIsDone) {
  StartWithUnits(2, PackedFirmware(5000));  // three blocks
  station->Core().SearchTick();
  Feed(0, BootReply());
  Feed(1, BootReply());
  EXPECT_EQ(station->Core().State().FoundCount, 0);
  EXPECT_TRUE(station->Core().State().FirmwareUpgrading);
  for (int block = 0; block < 3; ++block) Feed(0, BlockReply());
  EXPECT_EQ(LastCode(0), 0xBD);
  EXPECT_EQ(station->Core().Channel(0).Upgrading, 1) << "a refusal of the finishing request may still come";
  FinishWait();
  EXPECT_EQ(station->Core().Channel(0).Upgrading, 1) << "complete only when the new firmware answers";
  Feed(0, UpgradedReply());
  EXPECT_EQ(station->Core().Channel(0).Upgrading, 0);
  Ticks(operations::kConfirmTicksMax);

  station->Core().SearchTick();  // channel 1 is still upgrading
  EXPECT_TRUE(sleeper.waits == std::vector<int>{100});
  for (int block = 0; block < 3; ++block) Feed(1, BlockReply());
  RestartAnswering(1, UpgradedReply());
  EXPECT_EQ(TextsSince(Lines().size() - 1), std::vector<std::string>{"编程器 2 : Firmware 1 Upgrade Completed!"});
  const std::size_t identifyBefore = ports[0].opens;
  station->Core().SearchTick();
  EXPECT_EQ(sleeper.waits, (std::vector<int>{100, 500, 100}));  // the pause, then the search's own
  EXPECT_FALSE(station->Core().State().FirmwareUpgrading);
  EXPECT_EQ(ports[0].opens, identifyBefore + 1);
  EXPECT_EQ(ports[0].writes.back(), Bytes(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end()));
  EXPECT_EQ(ports[1].writes.back(), Bytes(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end()));

  // Upgraded, the units answer as programmers; the search completes and Timer2 stops.
  Feed(0, Frame(IdentifyReply("TamselGP8800 V2.08")));
  Feed(1, Frame(IdentifyReply("TamselGP8800 V2.08")));
  station->Core().SearchTick();
  EXPECT_EQ(station->Core().State().FoundCount, 2);
  EXPECT_FALSE(station->Core().SearchTimerEnabled());
  EXPECT_EQ(sleeper.waits.size(), 3u);
}

TEST_F(FirmwareCommandsTest, AChannelInUseThatNeverUpgradedHoldsTheSearchBack) {
  StartWithUnits(3, PackedFirmware(100));  // one block
  station->Core().SearchTick();
  Feed(0, BootReply());
  Feed(0, BlockReply());
  Feed(2, BootReply());
  Feed(2, BlockReply());
  for (int tick = 0; tick < 3; ++tick) station->Core().SearchTick();
  EXPECT_EQ(sleeper.waits, std::vector<int>{100});
  EXPECT_TRUE(station->Core().State().FirmwareUpgrading);
}

TEST_F(FirmwareCommandsTest, AnUpgradeThatDidNotTakeIsReportedAndNotRepeatedUntilTheOperatorAsks) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  // Unit 1 refuses the finishing request; unit 2 accepts it in silence but, asked for its identity, comes
  // back waiting for firmware.
  // Neither may be upgraded again and again by the searches that follow.
  StartWithUnits(2, PackedFirmware(100));  // one block
  station->Core().SearchTick();
  Feed(0, BootReply());
  Feed(1, BootReply());
  Feed(0, BlockReply());
  Feed(1, BlockReply());
  Feed(0, Frame(testing::Reply({0xC1})));
  RestartAnswering(1, BootReply());
  const std::vector<std::string> texts = TextsSince(0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "编程器 1 : Firmware Upgrade Failed: the unit refused the finishing request!"),
            1);
  EXPECT_EQ(station->Window().Gauge(station->Core().Channel(0).Gauge).colour, GaugeColour::Red);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "编程器 2 : Firmware 1 Upgrade Completed!"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(),
                       "编程器 2 : Firmware Upgrade Failed: the unit restarted in boot mode: the new firmware did not "
                       "start!"),
            1);

  // The search after the upgrades waits for the units, which did not upgrade; the operator searches again.
  station->Activate(ControlId::BitBtnFindDev);
  Feed(0, BootReply());
  Feed(1, BootReply());
  for (int tick = 0; tick < 5; ++tick) station->Core().SearchTick();
  EXPECT_EQ(BlocksSent(0), 1);
  EXPECT_EQ(BlocksSent(1), 1);
  const std::string held =
      "The unit still waits for firmware after an upgrade: choose Do Firmware Upgrade to try again!";
  const std::vector<std::string> after = TextsSince(0);
  EXPECT_EQ(std::count(after.begin(), after.end(), "编程器 1 : " + held), 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), "编程器 2 : " + held), 1);
  EXPECT_EQ(station->Window().Gauge(station->Core().Channel(1).Gauge).colour, GaugeColour::Red);

  // The record holds one firmware line per upgrade, with the identity the unit gave in boot mode.
  const std::string record = RecordText();
  EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 2);
  EXPECT_NE(record.find("\"operation\":\"firmware\""), std::string::npos) << record;
  EXPECT_EQ(record.find("\"operation\":\"other\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"identity\":\"TamselBOOT V1.02\""), std::string::npos) << record;

  // The operator's command tries both again.
  station->Activate(ControlId::DoFirmwareUpgrade1);
  EXPECT_EQ(BlocksSent(0), 2);
  EXPECT_EQ(BlocksSent(1), 2);
}

TEST_F(FirmwareCommandsTest, AUnitThatRefusesEveryBlockFailsItsUpgrade) {
  StartWithUnits(1, PackedFirmware(5000));  // three blocks
  station->Core().SearchTick();
  Feed(0, BootReply());
  Feed(0, Frame(testing::Reply({0xC1})));
  FinishWait();
  EXPECT_EQ(BlocksSent(0), 1);
  const std::vector<std::string> texts = TextsSince(0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "编程器 1 : Firmware 1 Upgrade Completed!"), 0);
  EXPECT_EQ(texts.back(), "编程器 1 : Firmware Upgrade Failed: block 1 of 3 refused!");
  EXPECT_NE(RecordText().find("\"outcome\":\"failed\""), std::string::npos);
}

}  // namespace
}  // namespace tamselgp::app
