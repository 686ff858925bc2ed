// The operator's operation commands on a station with fake ports: guards, settings, the serial step and
// the choice of channels. What the units do with the requests is tested against simulated units.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/download_requests.h"
#include "link_fixture.h"

namespace tamselgp::app {
using window::ControlId;
using window::WindowModel;
namespace {

using platform::MessageKind;

// After this part is selected, the main flash image is 0x800000 bytes, as the serial-fit test
// asserts.
constexpr std::string_view kPart = "R7F701401xxxx";

class OperationCommandsTest : public testing::LinkFixture {
 protected:
  // Counts the write calls on the channel's fake port. Comparing the count before and after a
  // command shows whether the command sent a frame.
  std::size_t Writes(int channel) const { return ports[channel].writes.size(); }

  /// `units` identified units, the chip chosen, an object loaded and on-line serial numbers from `number`
  /// by `step` at `address` (edit texts).
  void StartWithOnlineSerial(int units, const std::string& number, const std::string& step,
                             const std::string& address) {
    StartIdentified(units);
    SelectPart(std::string(kPart));
    // Marks an object as loaded without reading any file, so only the serial settings and the
    // guards are under test.
    Writable().State().ObjectLoaded = true;
    WindowModel& w = station->Window();
    w.SetChecked(ControlId::CheckBoxSN, true);
    w.SetChecked(ControlId::CheckBoxOnlineSN, true);
    w.SetText(ControlId::SNEdit, number);
    w.SetText(ControlId::GainEdit, step);
    w.SetText(ControlId::AddrEdit, address);
  }
};

// One guard scenario: the command, the three preconditions, and the one message box with its kind
// that must appear.
struct GuardCase {
  ControlId command;
  bool objectLoaded;
  bool chipSelected;
  bool channel0Identified;
  std::string text;
  MessageKind kind;
};

TEST_F(OperationCommandsTest, TheFirstFailingGuardShowsItsBoxAndNothingIsSent) {
  // The order of the rows matters. Channel 0 stays unidentified once a row has cleared it, so
  // every row with channel0Identified false comes last. With neither an object nor a chip,
  // SpdBtnAuto asks for the object while SpdBtnBlankChk asks for the chip, so the two commands
  // check their guards in different orders.
  const std::vector<GuardCase> cases = {
      {ControlId::SpdBtnAuto, false, false, true, "请加载目标文件！", MessageKind::Information},
      {ControlId::SpdBtnDownLoad, false, true, true, "请加载目标文件！", MessageKind::Information},
      {ControlId::SpdBtnProg, true, false, true, "请选择并确认芯片型号！", MessageKind::Information},
      {ControlId::SpdBtnBlankChk, false, false, true, "请选择并确认芯片型号！", MessageKind::Information},
      {ControlId::SpdBtnCfg, false, true, true, "请加载目标文件！", MessageKind::Information},
      {ControlId::ReadConfigOptionData1, false, false, true, "请选择并确认芯片型号！", MessageKind::Information},
      {ControlId::ReadMainFlash1, false, false, false, "请选择并确认芯片型号！", MessageKind::Information},
      {ControlId::ReadChipCheckSum1, false, true, false, "请刷新并连接设备！", MessageKind::Warning},
  };
  StartIdentified(2);
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    Writable().State().ObjectLoaded = c.objectLoaded;
    Writable().State().ChipSelected = c.chipSelected;
    // PrepareSearch is called only while channel 0 is still identified, because later rows find it
    // already cleared.
    if (!c.channel0Identified && station->Core().Channel(0).Identified == 1) {
      Writable().Engine().PrepareSearch(0, "COM3");  // searched again, its unit has not answered yet
    }
    // Confirms that the setup matches the row before the message is judged.
    ASSERT_EQ(station->Core().Channel(0).Identified == 1, c.channel0Identified);
    prompter.messages.clear();
    const std::size_t before0 = Writes(0), before1 = Writes(1);
    // Activate is expected to return true even when a guard refuses the command.
    EXPECT_TRUE(station->Activate(c.command));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, c.text);
    EXPECT_EQ(prompter.messages[0].kind, c.kind);
    EXPECT_EQ(Writes(0), before0);
    EXPECT_EQ(Writes(1), before1);
  }
}

// A serial edit that fails to parse refuses the command with a conversion message before any guard
// runs.
TEST_F(OperationCommandsTest, ASerialEditWithoutANumberStopsTheCommandBeforeTheChipGuard) {
  StartIdentified(1);
  station->Window().SetText(ControlId::GainEdit, "0x02");
  station->Window().SetText(ControlId::SNEdit, "12zz");
  station->Activate(ControlId::SpdBtnBlankChk);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "'12zz' is not a valid integer value");
  // GainEdit is parsed before SNEdit, so the step 0x02 is already stored when the serial number
  // fails.
  EXPECT_EQ(station->Core().Settings().SerialStep, 2) << "the edit read before the bad one keeps its value";

  prompter.messages.clear();
  // A leading '$' is accepted as hexadecimal and gives 0x1F. Parsing now succeeds, so the chip
  // guard is the first to refuse.
  station->Window().SetText(ControlId::SNEdit, "$1F");
  station->Activate(ControlId::SpdBtnBlankChk);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "请选择并确认芯片型号！");
  EXPECT_EQ(station->Core().Settings().SerialNumber, 0x1Fu);
}

TEST_F(OperationCommandsTest, SettingsAreReadAsTheControlsEncodeThem) {
  StartIdentified(1);
  // These stale values show which bits CollectSettings keeps. For example, 0xE8 has bits 7, 6, 5
  // and 3 set: only 0x20 survives, and the window's defaults add 0x05, which gives 0x25.
  Writable().Settings().InterfaceFlags = 0xE8;  // bit 5 belongs to the chip configuration, 3, 6, 7 to nobody
  // 0xA0 keeps its high bits, and the default checkboxes fill in the low nibble 0x0F, which gives
  // 0xAF; with the boxes unchecked below, only 0x02 is set, giving 0xA2.
  Writable().Settings().AreaFlags = 0xA0;
  Writable().Settings().AreaSummary = 0x1F;
  ASSERT_TRUE(station->CollectSettings());  // the window's defaults
  const model::ProgramSettings& s = station->Core().Settings();
  EXPECT_EQ(s.PowerFlags, 0x16);
  EXPECT_EQ(s.InterfaceFlags, 0x25);
  EXPECT_EQ(s.AreaFlags, 0xAF);
  EXPECT_EQ(s.AreaSummary, 0x1F);
  EXPECT_EQ(s.PowerOnSettle, 10);
  EXPECT_EQ(s.ChipInsertTicks, 17);
  EXPECT_EQ(s.SerialAddress, 0x3F0u);
  EXPECT_FALSE(s.OnlineSerial);

  WindowModel& w = station->Window();
  w.SetItemIndex(ControlId::RadioGroupRST, 1);
  w.SetChecked(ControlId::CheckBoxPwrOff, false);
  w.SetItemIndex(ControlId::RadioGroupVol, 0);
  w.SetItemIndex(ControlId::RadioGroupPIF, 2);
  w.SetChecked(ControlId::ChkBoxCrcEN, false);
  w.SetChecked(ControlId::ChkBoxEePg, false);
  w.SetChecked(ControlId::ChkBoxEpEr, false);
  w.SetChecked(ControlId::ChkBoxPrgExF, false);
  // Values just below a round step check that the conversion does not round up: 1999 gives 199 and
  // 599 gives 19.
  w.SetValue(ControlId::SpinEditPwrOff, 1999);
  w.SetValue(ControlId::SpinEditRemove, 599);
  w.SetChecked(ControlId::CheckBoxAutoDet, true);
  w.SetChecked(ControlId::CheckBoxSN, true);
  w.SetChecked(ControlId::CheckBoxOnlineSN, true);
  w.SetChecked(ControlId::CheckBoxCtrl, true);
  ASSERT_TRUE(station->CollectSettings());
  EXPECT_EQ(s.PowerFlags, 0x85);
  EXPECT_EQ(s.InterfaceFlags, 0x36);
  EXPECT_EQ(s.AreaFlags, 0xA2);
  EXPECT_EQ(s.AreaSummary, 0x1D) << "ext flash still involved by its erase, data flash no more";
  EXPECT_FALSE(s.ProgramDataFlash);
  EXPECT_FALSE(s.ProgramExtFlash);
  EXPECT_EQ(s.PowerOffSettle, 199);
  EXPECT_EQ(s.ChipRemoveTicks, 19);
  EXPECT_EQ(s.AutoDetectMode, 5);
  EXPECT_EQ(s.SerialFlags, 0x41);
  EXPECT_TRUE(s.OnlineSerial);
}

TEST_F(OperationCommandsTest, ProgramStepsAndStampsTheSerialNumberOnce) {
  StartWithOnlineSerial(2, "0x00000010", "0x01", "0x100");
  WindowModel& w = station->Window();
  // One Program command on two channels advances the serial number by the step exactly once, from
  // 0x10 to 0x11, and stamps it once.
  station->Activate(ControlId::SpdBtnProg);
  EXPECT_EQ(w.Text(ControlId::SNEdit), "0x00000011");
  const auto& image = station->Core().Images().MainFlashImage;
  // The number is stamped little-endian at 0x100 through 0x103; byte 0x104 keeps the blank fill
  // 0xFF.
  EXPECT_EQ(image[0x100], 0x11);
  EXPECT_EQ(image[0x101], 0x00);
  EXPECT_EQ(image[0x103], 0x00);
  EXPECT_EQ(image[0x104], 0xFF);
  EXPECT_EQ(station->Core().Channel(0).Busy, 1);
  EXPECT_EQ(station->Core().Channel(1).Busy, 1);
}

TEST_F(OperationCommandsTest, ASerialNumberThatWouldNotFitTheMainImageRefusesTheCommand) {
  // The address text "0" is overwritten inside the loop; the step is plain decimal 1.
  StartWithOnlineSerial(1, "0x00000010", "1", "0");
  WindowModel& w = station->Window();
  const auto& image = station->Core().Images().MainFlashImage;
  ASSERT_EQ(image.size(), 0x800000u);
  // This is the last address where four bytes still fit: 0x7FFFFC plus 3 is 0x7FFFFF, the image's
  // last index. At 0x7FFFFD the fourth byte would fall at 0x800000, one past the end.
  constexpr std::uint32_t lastFit = 0x7FFFFC;
  const std::size_t identifyWrites = Writes(0);
  for (ControlId command : {ControlId::SpdBtnProg, ControlId::SpdBtnAuto}) {
    prompter.messages.clear();
    w.SetText(ControlId::AddrEdit, "0x7FFFFD");
    station->Activate(command);
    ASSERT_EQ(prompter.messages.size(), 1u);
    // The refusal names the address in eight hex digits.
    EXPECT_NE(prompter.messages[0].text.find("0x007FFFFD"), std::string::npos) << prompter.messages[0].text;
    EXPECT_EQ(w.Text(ControlId::SNEdit), "0x00000010") << "the serial number did not advance";
    EXPECT_EQ(image[lastFit + 1], 0xFF);
    EXPECT_EQ(Writes(0), identifyWrites) << "nothing was sent";
  }
  w.SetText(ControlId::AddrEdit, "0x7FFFFC");
  station->Activate(ControlId::SpdBtnProg);
  EXPECT_EQ(w.Text(ControlId::SNEdit), "0x00000011");
  EXPECT_EQ(image[lastFit], 0x11);
  // Exactly one frame is sent for the accepted command.
  EXPECT_EQ(Writes(0), identifyWrites + 1);
}

TEST_F(OperationCommandsTest, FirmwareUpgradeWithoutAFirmwareFileOrUnitSaysNoDeviceIsConnected) {
  StartIdentified(2);
  const std::size_t identifyWrites = Writes(0);
  // Two units but no firmware file; then a firmware file but no unit.
  for (bool firmwareReady : {false, true}) {
    Writable().Firmware().Ready = firmwareReady;
    // FoundCount is cleared only in the second pass, so the first pass still has two units and
    // only the missing firmware to blame.
    if (firmwareReady) Writable().State().FoundCount = 0;
    prompter.messages.clear();
    station->Activate(ControlId::DoFirmwareUpgrade1);
    ASSERT_EQ(prompter.messages.size(), 1u) << firmwareReady;
    EXPECT_EQ(prompter.messages[0].text, "No Device is Connected!");
    EXPECT_EQ(Writes(0), identifyWrites);
  }
}

TEST_F(OperationCommandsTest, BroadcastCoversIdentifiedChannelsBelowFoundCountOnly) {
  StartIdentified(3);
  SelectPart(std::string(kPart));
  // Channel 1 becomes unidentified, and FoundCount 2 restricts the broadcast to channels 0 and 1,
  // which leaves only channel 0 eligible.
  Writable().Engine().PrepareSearch(1, "COM4");  // searched again, its unit has not answered yet
  Writable().State().FoundCount = 2;             // units answered on channels 0 and 2
  // Channel 0 after an automatic sequence whose blank check failed: idle, its sequence flag still set.
  Begin(operations::StartAutoProgram, 0, operations::StartRule::Sequence::Run);
  // Reply 0x60 ends the sequence's first step with a failure.
  Feed(0, testing::Frame(testing::Reply({0x60})));
  ASSERT_EQ(station->Core().Channel(0).Busy, 0);
  ASSERT_EQ(station->Core().Channel(0).AutoSequence, 1);
  const std::size_t before[3] = {Writes(0), Writes(1), Writes(2)};
  station->Activate(ControlId::ChipErase1);
  EXPECT_EQ(Writes(0), before[0] + 1);
  EXPECT_EQ(Writes(1), before[1]);
  EXPECT_EQ(Writes(2), before[2]) << "channel 2 lies beyond the found count";
  // Starting the erase on channel 0 also clears the sequence flag it had kept.
  EXPECT_EQ(station->Core().Channel(0).AutoSequence, 0);

  // Channel 0 is still busy with the erase, so the command sends nothing to it.
  station->Activate(ControlId::ReadMainFlash1);  // channel 0 is busy with the erase: nothing
  EXPECT_EQ(Writes(0), before[0] + 1);
  // Reply 0x06 ends the erase with a pass and frees the channel.
  Feed(0, testing::Frame(testing::Reply({0x06})));  // the erase passes
  station->Activate(ControlId::ReadMainFlash1);
  EXPECT_EQ(Writes(0), before[0] + 2);
  EXPECT_EQ(Writes(2), before[2]);
}

TEST_F(OperationCommandsTest, DownloadDrawsItsTagAndCarriesTheFileName) {
  StartIdentified(1);
  SelectPart(std::string(kPart));
  Writable().State().ObjectLoaded = true;
  Writable().State().ObjectFileName = "object.hex";
  station->Window().SetText(ControlId::GainEdit, "0x03");  // the serial step, which the units found multiply
  // Only the low byte of the random value is kept, so 0x1A5 becomes the tag 0xA5.
  random.values = {0x1A5};
  station->Activate(ControlId::Downloading1);
  EXPECT_EQ(station->Core().DownloadRandom(), 0xA5);
  // The download configuration as the unit reads it: decoded, and unscrambled with the key it carries.
  ASSERT_FALSE(ports[0].writes.empty());
  testing::Bytes in = ports[0].writes.back();
  std::size_t inLength = in.size();
  testing::Bytes config(in.size());
  std::size_t length = 0;
  ASSERT_EQ(link::DecodeFrame(in, inLength, config, length), 0);
  ASSERT_EQ(length, link::kDownloadConfigLength);
  ASSERT_EQ(config[0], link::kCmdDownloadConfig);
  // The key sits little-endian in bytes 1 and 2. Scrambling again with the same key is expected to
  // restore the plain block.
  link::ScrambleDownloadConfig(config, static_cast<std::uint16_t>(config[1] | config[2] << 8));
  EXPECT_EQ(config[16], 0xA5) << "the tag in the device parameter block";
  const auto name = config.begin() + 280;  // 48 bytes, the name and zeros after it
  EXPECT_EQ(std::string(name, std::find(name, name + 48, 0)), "object.hex");
  // One unit was found, so the step 3 is multiplied by 1.
  EXPECT_EQ(config[111], 3 * 1) << "the serial step times the units found";
  EXPECT_EQ(station->Core().Channel(0).Busy, 1);
}

}  // namespace
}  // namespace tamselgp::app

namespace tamselgp::app {
namespace {

// Reuses LinkFixture without adding anything.
class OffLineStartTest : public testing::LinkFixture {};

TEST_F(OffLineStartTest, PortsReopenUnitsRestartAndChannelsAreNoLongerIdentified) {
  StartIdentified(3);
  SelectPart("R7F701401xxxx");
  // Leaves channel 1 busy, so the test can show that the off-line start clears Busy as well.
  Begin(operations::StartErase, 1);
  // Clears the recorded writes, so each port's only frame afterwards is the one the off-line start
  // sends.
  for (int c = 0; c < 3; ++c) ports[c].writes.clear();
  const int opensBefore = ports[0].opens;
  station->Activate(ControlId::StartOffLineProgram1);
  // The last wait before the restart frames are checked is 50.
  EXPECT_EQ(sleeper.waits.back(), 50);
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(station->Core().Channel(c).Identified, 0);
    EXPECT_EQ(station->Core().Channel(c).Busy, 0);
    ASSERT_EQ(ports[c].writes.size(), 1u);
    testing::Bytes in = ports[c].writes[0];
    std::size_t inLength = in.size();
    testing::Bytes out(in.size());
    std::size_t outLength = 0;
    ASSERT_EQ(link::DecodeFrame(in, inLength, out, outLength), 0);
    EXPECT_EQ(out[0], link::kCmdRestart);
  }
  // Port 0 is opened once more.
  EXPECT_EQ(ports[0].opens, opensBefore + 1);
  EXPECT_EQ(TextsSince(Lines().size() - 1).back(), "Start Off-Line Programming......");

  // Every channel lost its identification, so the erase finds no channel and sends nothing.
  station->Activate(ControlId::SpdBtnErase);  // nothing is identified any more
  for (int c = 0; c < 3; ++c) EXPECT_EQ(ports[c].writes.size(), 1u);
}

TEST_F(OffLineStartTest, SpaceAndEnterRunAutoOtherKeysNothing) {
  StartIdentified(1);
  // These keys run no command, so no message appears.
  for (char key : {'a', '\t', '0'}) station->FormKeyPress(key);
  EXPECT_TRUE(prompter.messages.empty());
  station->FormKeyPress(' ');
  station->FormKeyPress('\r');
  // Space and Enter each run the automatic sequence. With no object loaded, each is refused with
  // the load-object box, which makes two boxes.
  ASSERT_EQ(prompter.messages.size(), 2u);
  EXPECT_EQ(prompter.messages[1].text, "请加载目标文件！");
}

}  // namespace
}  // namespace tamselgp::app
