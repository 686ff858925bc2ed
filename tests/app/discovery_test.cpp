/*
 * Tests port discovery of a started station. It covers how the port list is filled, how a search
 * tick opens the ports of the channels in use and sends the identify request, how one framed reply
 * on a channel is judged, and how a port that fails to open or is already named by an earlier
 * channel is refused with a reason. LinkFixture provides serial ports indexed by channel, a
 * catalog of system ports, a sleeper that records waits, and helpers that feed framed bytes into a
 * channel. The parameterised suites run one body over a table of cases. PrintTo and the name
 * lambdas give each case its own name in reports.
 */
#include <gtest/gtest.h>

#include <map>

#include "link_fixture.h"

namespace tamselgp::app {
using window::ControlId;
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Frame;
using testing::IdentifyReply;
using testing::LinkFixture;

class PortListTest : public LinkFixture {};

// Three units are named on consecutive ports. The combo box shows the first of them, and the unit
// count follows the named units.
TEST_F(PortListTest, SettingsFileBesideTheProgramFillsTheList) {
  StartWithUnits(3);
  EXPECT_EQ(station->Core().PortList(), (std::vector<std::string>{"COM3", "COM4", "COM5"}));
  EXPECT_EQ(station->Window().Text(ControlId::ComboBoxCOM), "COM3");
  EXPECT_EQ(station->Core().State().ProgrammerCount, 3);
}

// An empty firmware file in the working folder lets start-up go on. With no settings file, the
// catalog's ports are listed as given, the combo box ends on the last of them, and the unit count
// equals the list size.
TEST_F(PortListTest, WithoutTheFileTheSystemPortsAreListed) {
  catalog.ports = {"ttyUSB0", "ttyUSB1"};
  workDir.Write("Kelvane.FWR", "");
  Start();
  EXPECT_EQ(station->Core().PortList(), catalog.ports);
  EXPECT_EQ(station->Window().Text(ControlId::ComboBoxCOM), "ttyUSB1");
  EXPECT_EQ(station->Core().State().ProgrammerCount, 2);
}

// A port the catalog refuses is kept out of the list, and a pane line names it together with the
// catalog's reason.
TEST_F(PortListTest, SystemPortsThatDoNotOpenAreNamedInThePane) {
  catalog.ports = {"ttyUSB1"};
  catalog.refused = {{"ttyUSB0", "Permission error while locking the device"}};
  workDir.Write("Kelvane.FWR", "");
  Start();
  EXPECT_EQ(station->Core().PortList(), catalog.ports);
  const auto texts = TextsSince(0);
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "Port \"ttyUSB0\" is left out of the port list: Permission error while locking the device"),
            texts.end());
}

// With no port at all, the combo box shows its no-port text and ProgrammerCount keeps 8. The tick
// opens nothing and leaves the search timer on, but writes one line saying why nobody can be
// found.
TEST_F(PortListTest, NoPortAtAllKeepsTheCountAndTheScanStops) {
  workDir.Write("Kelvane.FWR", "");
  Start();
  EXPECT_EQ(station->Window().Text(ControlId::ComboBoxCOM), "无可用的串口");
  EXPECT_EQ(station->Core().State().ProgrammerCount, 8);
  const std::size_t before = Lines().size();
  station->Core().SearchTick();
  EXPECT_EQ(ports[0].opens, 0);
  EXPECT_TRUE(station->Core().SearchTimerEnabled());
  EXPECT_EQ(TextsSince(before),
            std::vector<std::string>{"No port to search for programmers on: the port list is empty!"})
      << "the search says why it found nobody";
}

class ScanTest : public LinkFixture {};

// The tick clears ScanPending and names channels 0 and 1 after the list. It waits 100 once after
// opening, then writes the identify request only to the port that opened. Channel 2 is past the
// unit count, so its port is never opened. The reply watchdog starts at 300.
TEST_F(ScanTest, FirstTickOpensThePortsWaitsAndSendsTheIdentifyRequest) {
  StartWithUnits(2);
  ports[1].failOpen = true;
  station->Core().SearchTick();
  EXPECT_FALSE(station->Core().State().ScanPending);
  EXPECT_EQ(ports[0].name, "COM3");
  EXPECT_EQ(ports[1].name, "COM4");
  EXPECT_EQ(station->Core().Channel(1).PortName, "COM4");
  EXPECT_EQ(sleeper.waits, std::vector<int>{100});
  const Bytes identify(link::kIdentifyRequest.begin(), link::kIdentifyRequest.end());
  ASSERT_EQ(ports[0].writes.size(), 1u);
  EXPECT_EQ(ports[0].writes[0], identify);
  EXPECT_TRUE(ports[1].writes.empty()) << "a port that did not open is not asked";
  EXPECT_EQ(ports[2].opens, 0) << "only the channels in use";
  EXPECT_EQ(station->Core().Channel(0).ReplyWatchdog, 300);
  EXPECT_EQ(station->Window().Text(ControlId::InfoPanel), "Searching Devices............");
  const auto texts = TextsSince(0);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Checking Device 1 In COM3............"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Checking Device 2 In COM4............"), texts.end());
  EXPECT_TRUE(station->Core().SearchTimerEnabled()) << "nobody has answered yet";
}

// TOTDEV=0 still searches one unit, so only DEV1's port is opened and asked.
TEST_F(ScanTest, TotdevZeroSearchesOneUnit) {
  appDir.Write("ConfigKvd.ini", "x\n[Connection]\nTOTDEV=0\nDEV1=COM3\nDEV2=COM4\n");
  workDir.Write("Kelvane.FWR", "");
  Start();
  station->Core().SearchTick();
  EXPECT_EQ(station->Core().State().ProgrammerCount, 1);
  EXPECT_EQ(ports[0].writes.size(), 1u);
  EXPECT_EQ(ports[1].opens, 0);
}

// Discovery counts units as their replies arrive, but the timer is switched off only on the tick
// after FoundCount reaches the configured count. The ticks in between send no second identify
// request.
TEST_F(ScanTest, Timer2SwitchesOffOnceAllConfiguredUnitsAreFound) {
  StartWithUnits(2);
  station->Core().SearchTick();
  Feed(0, Frame(IdentifyReply("TamselGP8800")));
  station->Core().SearchTick();
  EXPECT_TRUE(station->Core().SearchTimerEnabled());
  Feed(1, Frame(IdentifyReply("TamselGP8800 V2")));
  EXPECT_EQ(station->Core().State().FoundCount, 2);
  station->Core().SearchTick();
  EXPECT_FALSE(station->Core().SearchTimerEnabled());
  EXPECT_EQ(ports[0].writes.size(), 1u) << "the later ticks do not search again";
}

// Channel 1 is made busy with an erase, and the settings file is rewritten to one unit on COM9. A
// rescan closes both ports, clears the busy, identified and found state, rereads the settings,
// reopens channel 0 under the new name and sends a second identify request. Channel 2 is no longer
// in use, so it is not reopened.
TEST_F(ScanTest, RescanClosesReloadsAndSearchesAgain) {
  StartIdentified(2);
  Begin(operations::StartErase, 1);
  appDir.Write("ConfigKvd.ini", "x\n[Connection]\nTOTDEV=1\nDEV1=COM9\n");
  EXPECT_TRUE(station->Activate(ControlId::BitBtnFindDev));
  EXPECT_EQ(ports[0].closes, 1);
  EXPECT_EQ(ports[1].closes, 1);
  EXPECT_EQ(station->Core().Channel(1).Busy, 0);
  EXPECT_EQ(station->Core().Channel(0).Identified, 0);
  EXPECT_EQ(station->Core().State().FoundCount, 0);
  EXPECT_EQ(station->Core().State().ProgrammerCount, 1);
  EXPECT_EQ(ports[0].name, "COM9");
  EXPECT_TRUE(ports[0].open);
  EXPECT_EQ(ports[0].writes.size(), 2u);
  EXPECT_EQ(ports[1].opens, 1) << "channel 2 is no longer in use";
}

struct DiscoveryCase {
  const char* name;
  Bytes reply;
  bool found;
  std::string line;   // the channel line written, empty for none
  std::string panel;  // InfoPanel afterwards
};

// gtest calls this to print a parameter, so a failure shows the case name and not raw bytes.
void PrintTo(const DiscoveryCase& c, std::ostream* os) {
  *os << c.name;
}

class DiscoveryTest : public LinkFixture, public ::testing::WithParamInterface<DiscoveryCase> {};

// One framed reply reaches channel 0 after the first tick. An accepted reply marks the channel
// identified, raises FoundCount, writes one channel line and puts the identity text on the info
// panel. It also returns the channel to Idle with a watchdog of 500.
TEST_P(DiscoveryTest, ReplyOnAnUnidentifiedChannel) {
  const DiscoveryCase& c = GetParam();
  StartWithUnits(1);
  station->Core().SearchTick();
  const std::size_t before = Lines().size();
  Feed(0, Frame(c.reply));
  EXPECT_EQ(station->Core().Channel(0).Identified, c.found ? 1 : 0);
  EXPECT_EQ(station->Core().State().FoundCount, c.found ? 1 : 0);
  const auto texts = TextsSince(before);
  if (c.line.empty()) {
    EXPECT_TRUE(texts.empty());
  } else {
    EXPECT_EQ(texts, std::vector<std::string>{"编程器 1 : " + c.line});
  }
  EXPECT_EQ(station->Window().Text(ControlId::InfoPanel), c.panel);
  if (c.found) {
    EXPECT_EQ(station->Core().Channel(0).PendingCommand, link::PendingCode::Idle);
    EXPECT_EQ(station->Core().Channel(0).ReplyWatchdog, 500);
  }
}

// An identity is accepted when the text is complete, even with more after it, and is rejected with
// the not-found line when it is short, of zero length or different. A boot reply without start-up
// firmware, the 0xFA marker and a three-byte frame write nothing and leave the search text on the
// panel. A progress notice writes its own line but identifies nothing.
INSTANTIATE_TEST_SUITE_P(
    Replies, DiscoveryTest,
    ::testing::Values(
        DiscoveryCase{"ExactIdentity", IdentifyReply("TamselGP8800"), true, "找到设备：TamselGP8800!", "TamselGP8800"},
        DiscoveryCase{"LongerText", IdentifyReply("TamselGP8800 V2.07"), true, "找到设备：TamselGP8800 V2.07!",
                      "TamselGP8800 V2.07"},
        DiscoveryCase{"OneCharacterShort", IdentifyReply("TamselGP880"), false, "未找到设备!", "未找到设备！"},
        DiscoveryCase{"ZeroLength", IdentifyReply("TamselGP8800", {0, 0}, 0), false, "未找到设备!", "未找到设备！"},
        // Without a firmware that start-up accepted, a unit in boot mode is passed over in silence.
        DiscoveryCase{"BootBytesWithoutFirmware", IdentifyReply("TamselBoot", {'W', 'M'}), false, "",
                      "Searching Devices............"},
        DiscoveryCase{"WrongIdentityOtherBytes", IdentifyReply("TamselGP8700", {'M', 'W'}), false, "未找到设备!",
                      "未找到设备！"},
        DiscoveryCase{"IgnoredMarker", Bytes{0xFA, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, "",
                      "Searching Devices............"},
        DiscoveryCase{"ProgressNotice", testing::Notice(0x10, 6, 0, 0), false, "Initial Programming Interface ....",
                      "Searching Devices............"},
        DiscoveryCase{"ShortFrameIsDropped", Bytes{0xA3, 0xA5, 0x35}, false, "", "Searching Devices............"}),
    [](const ::testing::TestParamInfo<DiscoveryCase>& info) { return std::string(info.param.name); });

struct PortRefusalCase {
  const char* name;
  std::vector<std::string> ports;  // the port list, in channel order
  std::vector<int> failing;        // channels whose port does not open ("Device or resource busy")
  std::vector<std::string> lines;  // the channel lines the search writes, in order
  /// The device each name leads to, as the system tells it; a name not here leads to none it knows.
  std::map<std::string, std::string> devices{};
};

void PrintTo(const PortRefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class PortRefusalTest : public LinkFixture, public ::testing::WithParamInterface<PortRefusalCase> {};

// The list is replaced after start-up, the failing channels are marked, and every port gets the
// device map. After one tick, only the lines starting with the channel label are kept. For each
// channel, a non-empty PortRefusal must match a pane line, and a refused port must be neither
// written to nor left open.
TEST_P(PortRefusalTest, APortThatIsNotOpenedIsNamedAtOnceWithTheReason) {
  const PortRefusalCase& c = GetParam();
  workDir.Write("Kelvane.FWR", "");
  Start();
  station->Core().UsePortList(c.ports);
  for (int channel : c.failing) ports[channel].failOpen = true;
  for (testing::FakeSerialPort& port : ports) port.devices = c.devices;
  const std::size_t before = Lines().size();
  station->Core().SearchTick();

  std::vector<std::string> lines;
  for (const std::string& text : TextsSince(before)) {
    if (text.starts_with("编程器 ")) lines.push_back(text);
  }
  EXPECT_EQ(lines, c.lines);
  for (std::size_t channel = 0; channel < c.ports.size(); ++channel) {
    SCOPED_TRACE(channel + 1);
    const std::string& refusal = station->Core().Channel(static_cast<int>(channel)).PortRefusal;
    const std::string line = "编程器 " + std::to_string(channel + 1) + " : " + refusal;
    const bool refused = std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end();
    EXPECT_EQ(refused, !refusal.empty()) << "the refusal the pane showed is the channel's";
    EXPECT_EQ(ports[channel].writes.size(), refused ? 0u : 1u) << "only an opened port is asked";
    EXPECT_EQ(ports[channel].open, !refused);
  }
}

// Two entries are the same port when their names match exactly, when the bare and device path
// forms match, or when Windows names match ignoring case and the full prefix. Simulated units
// match on the unit, whatever query follows it. Linux names keep their case. Ports resolving to
// one device are named together. A first channel that is refused still keeps its name, so a later
// duplicate is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortRefusalTest,
    ::testing::Values(
        PortRefusalCase{"OpenFailsWithTheSystemsReason",
                        {"COM3", "COM4"},
                        {1},
                        {"编程器 2 : Port \"COM4\" cannot be opened: Device or resource busy"}},
        PortRefusalCase{"SameNameTwice",
                        {"COM3", "COM3"},
                        {},
                        {"编程器 2 : Port \"COM3\" is listed for programmer 1 already: not opened twice"}},
        PortRefusalCase{"ThirdRepeatsTheFirst",
                        {"ttyUSB0", "ttyUSB1", "ttyUSB0"},
                        {},
                        {"编程器 3 : Port \"ttyUSB0\" is listed for programmer 1 already: not opened twice"}},
        PortRefusalCase{"DevicePathAndBareName",
                        {"ttyUSB0", "/dev/ttyUSB0"},
                        {},
                        {"编程器 2 : Port \"/dev/ttyUSB0\" is listed for programmer 1 already: not opened twice"}},
        PortRefusalCase{"WindowsNamesIgnoreCase",
                        {"COM7", "\\\\.\\com7"},
                        {},
                        {"编程器 2 : Port \"\\\\.\\com7\" is listed for programmer 1 already: not opened twice"}},
        PortRefusalCase{"ComTenAndAboveInTheirFullForm",
                        {"\\\\.\\COM10", "COM10"},
                        {},
                        {"编程器 2 : Port \"COM10\" is listed for programmer 1 already: not opened twice"}},
        PortRefusalCase{"LinuxNamesKeepTheirCase", {"ttyUSB0", "ttyusb0"}, {}, {}},
        PortRefusalCase{
            "SimulatedUnitWhateverItsFaults",
            {"sim:2", "sim:1", "sim:2?fault=silent"},
            {},
            {"编程器 3 : Port \"sim:2?fault=silent\" is listed for programmer 1 already: not opened twice"}},
        PortRefusalCase{"SimulatedUnitsOfTheirOwn", {"sim:1", "sim:10", "sim:1x"}, {}, {}},
        PortRefusalCase{"ALinkToAnEarlierPortNamesBoth",
                        {"ttyUSB0", "/dev/serial/by-id/usb-Tamsel_GP8800_A1-if00", "ttyUSB1"},
                        {},
                        {"编程器 2 : Port \"/dev/serial/by-id/usb-Tamsel_GP8800_A1-if00\" is listed for programmer 1 "
                         "already, as \"ttyUSB0\": not opened twice"},
                        {{"ttyUSB0", "char 188:0"},
                         {"/dev/serial/by-id/usb-Tamsel_GP8800_A1-if00", "char 188:0"},
                         {"ttyUSB1", "char 188:1"}}},
        PortRefusalCase{"ADottedPathOfTheSecondPort",
                        {"COM3", "/dev/ttyACM0", "/dev/./ttyACM0"},
                        {},
                        {"编程器 3 : Port \"/dev/./ttyACM0\" is listed for programmer 2 already, as \"/dev/ttyACM0\": "
                         "not opened twice"},
                        {{"/dev/ttyACM0", "char 166:0"}, {"/dev/./ttyACM0", "char 166:0"}}},
        PortRefusalCase{"TwoLinksToTwoDevices",
                        {"/dev/serial/by-id/usb-A", "/dev/serial/by-id/usb-B"},
                        {},
                        {},
                        {{"/dev/serial/by-id/usb-A", "char 188:0"}, {"/dev/serial/by-id/usb-B", "char 188:1"}}},
        PortRefusalCase{"ARefusedFirstStillKeepsItsName",
                        {"COM3", "COM3"},
                        {0},
                        {"编程器 1 : Port \"COM3\" cannot be opened: Device or resource busy",
                         "编程器 2 : Port \"COM3\" is listed for programmer 1 already: not opened twice"}}),
    [](const ::testing::TestParamInfo<PortRefusalCase>& info) { return std::string(info.param.name); });

struct OpenErrorCase {
  const char* name;
  const char* reason;   // what the port says when it does not open
  const char* refusal;  // what the pane and the channel say
};

void PrintTo(const OpenErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenErrorHintTest : public LinkFixture, public ::testing::WithParamInterface<OpenErrorCase> {};

// Only the exact "Permission denied" reason gets the dialout hint. A locking error that merely
// contains the word "Permission" is passed through unchanged.
TEST_P(OpenErrorHintTest, OnlyARefusedPermissionNamesTheDialoutGroup) {
  workDir.Write("Kelvane.FWR", "");
  Start();
  station->Core().UsePortList({"ttyUSB0"});
  ports[0].failOpen = true;
  ports[0].openError = GetParam().reason;
  const std::size_t before = Lines().size();
  station->Core().SearchTick();
  EXPECT_EQ(station->Core().Channel(0).PortRefusal, GetParam().refusal);
  const auto texts = TextsSince(before);
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("编程器 1 : ") + GetParam().refusal), texts.end());
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, OpenErrorHintTest,
    ::testing::Values(
        OpenErrorCase{"PermissionDenied", "Permission denied",
                      "Port \"ttyUSB0\" cannot be opened: Permission denied (add the user to the dialout group)"},
        OpenErrorCase{"Busy", "Device or resource busy", "Port \"ttyUSB0\" cannot be opened: Device or resource busy"},
        OpenErrorCase{"LockHeldElsewhere", "Permission error while locking the device",
                      "Port \"ttyUSB0\" cannot be opened: Permission error while locking the device"},
        OpenErrorCase{"NoSuchDevice", "No such file or directory",
                      "Port \"ttyUSB0\" cannot be opened: No such file or directory"}),
    [](const ::testing::TestParamInfo<OpenErrorCase>& info) { return std::string(info.param.name); });

class DiscoveryFlowTest : public LinkFixture {};

// The refusal recorded by the search is repeated by the off-line start, after its start line.
TEST_F(DiscoveryFlowTest, ANewSearchOrTheOffLineStartForgetsTheLastRefusals) {
  StartWithUnits(2);
  ports[1].failOpen = true;
  ports[1].openError = "Permission denied";
  station->Core().SearchTick();
  EXPECT_EQ(station->Core().Channel(1).PortRefusal,
            "Port \"COM4\" cannot be opened: Permission denied (add the user to the dialout group)");

  // The off-line start opens the ports too, and says the same.
  const std::size_t before = Lines().size();
  station->Activate(ControlId::StartOffLineProgram1);
  EXPECT_EQ(TextsSince(before),
            (std::vector<std::string>{"Start Off-Line Programming......",
                                      "编程器 2 : Port \"COM4\" cannot be opened: Permission denied (add the user "
                                      "to the dialout group)"}));
  // Once the port opens again, a rescan clears the old refusal and leaves the port open.
  ports[1].failOpen = false;
  station->Activate(ControlId::BitBtnFindDev);
  EXPECT_EQ(station->Core().Channel(1).PortRefusal, "");
  EXPECT_TRUE(ports[1].open);
}

// After both units are identified, another identify reply on channel 0 is not judged again: no
// line is written and the count stays 2.
TEST_F(DiscoveryFlowTest, SecondAcceptedReplyNeverReachesDiscovery) {
  StartIdentified(2);
  EXPECT_EQ(station->Core().State().FoundCount, 2);
  const std::size_t before = Lines().size();
  Feed(0, Frame(IdentifyReply("TamselGP8800")));
  EXPECT_EQ(station->Core().State().FoundCount, 2);
  EXPECT_TRUE(TextsSince(before).empty());
}

// A not-found reply leaves the channel unidentified but open, so a later good reply still
// identifies it.
TEST_F(DiscoveryFlowTest, NotFoundReplyLeavesTheChannelOpenForALaterOne) {
  StartWithUnits(1);
  station->Core().SearchTick();
  Feed(0, Frame(IdentifyReply("Garbage")));
  Feed(0, Frame(IdentifyReply("TamselGP8800")));
  EXPECT_EQ(station->Core().Channel(0).Identified, 1);
  EXPECT_EQ(station->Core().State().FoundCount, 1);
}

// Channel 0 gets a stray 0xC0 delimiter and filler before its reply. Channel 1 gets 16,800 noise
// bytes in one read. Channel 2 gets a 9,000-byte frame between two delimiters, then filler. Each
// reply after that must still identify its unit.
TEST_F(DiscoveryFlowTest, NoiseAndAStrayDelimiterBeforeTheReplyDoNotHideTheUnit) {
  StartWithUnits(3);
  station->Core().SearchTick();
  const Bytes reply = Frame(IdentifyReply("TamselGP8800"));
  Feed(0, Concat({{0x05, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, reply}));
  Feed(1, Concat({Bytes(16'800, 0x42), reply}));  // more noise than RxBuffer holds, in one read
  Bytes oversized(9'000, 0x66);
  oversized.front() = oversized.back() = 0xC0;
  Feed(2, Concat({oversized, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, reply}));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(station->Core().Channel(c).Identified, 1) << "channel " << c;
  EXPECT_EQ(station->Core().State().FoundCount, 3);
}

}  // namespace
}  // namespace tamselgp::app
