#include "link/connection_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "support/fake_platform.h"

namespace tamselgp::link {
namespace {

struct SettingsCase {
  const char* name;
  const char* file;
  std::vector<std::string> ports;
  std::string shown;
  int programmerCount;   // after reading, starting from 8
  std::string channel0;  // PortName of channel 0 afterwards ("-" for untouched)
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

class ConnectionSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ConnectionSettingsTest, ReadsPortListCountAndChannelNames) {
  const SettingsCase& c = GetParam();
  auto channels = std::make_unique<ChannelArray>();
  (*channels)[0].PortName = "-";
  std::istringstream file(c.file);
  PortList list;
  std::uint8_t count = 8;
  ReadConnectionSettings(file, list, *channels, count);
  EXPECT_EQ(list.names, c.ports);
  EXPECT_EQ(list.shownText, c.shown);
  EXPECT_EQ(count, c.programmerCount);
  EXPECT_EQ((*channels)[0].PortName, c.channel0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConnectionSettingsTest,
    ::testing::Values(
        SettingsCase{"Example",
                     "free line\n[Connection]\nTOTDEV=4\nDEV1=COM3\nDEV2=COM4\nDEV3=COM5\nDEV4=COM6\n",
                     {"COM3", "COM4", "COM5", "COM6"},
                     "COM3",
                     4,
                     "COM3"},
        SettingsCase{"SectionOnFirstLineIsNotSeen", "[Connection]\nTOTDEV=2\nDEV1=COM3\n", {}, "-", 8, "-"},
        SettingsCase{
            "SectionAfterFreeLineIsSeen", "x\n[Connection]\nTOTDEV=2\nDEV1=COM3\n", {"COM3"}, "COM3", 2, "COM3"},
        SettingsCase{"OnlyLineIsTheSection", "[Connection]", {}, "-", 8, "-"},
        SettingsCase{
            "SectionMustMatchExactly", "x\n[connection]\nDEV1=COM3\n [Connection]\nDEV2=COM4\n", {}, "-", 8, "-"},
        SettingsCase{"LowerCaseLineIsUpperCased", "x\n[Connection]\ndev2=com4\n", {"COM4"}, "-", 8, "-"},
        SettingsCase{
            "OrderOfLinesNotNumbers", "x\n[Connection]\nDEV2=COM8\nDEV1=COM7\n", {"COM8", "COM7"}, "COM7", 8, "COM7"},
        SettingsCase{"TotdevZero", "x\n[Connection]\nTOTDEV=0\n", {}, "-", 0, "-"},
        SettingsCase{"TotdevAboveTenIsTen", "x\n[Connection]\nTOTDEV=16\n", {}, "-", 10, "-"},
        SettingsCase{"TotdevWithoutEqualsIsIgnored", "x\n[Connection]\nTOTDEV 4\n", {}, "-", 8, "-"},
        SettingsCase{
            "TotdevNotANumberIsIgnored", "x\n[Connection]\nTOTDEV=four\nTOTDEV=3x\nTOTDEV=\n", {}, "-", 8, "-"},
        SettingsCase{"TotdevWithBlanks", "x\n[Connection]\nTOTDEV = 5 \n", {}, "-", 5, "-"},
        SettingsCase{"DevWithoutCGivesEmptyEntry", "x\n[Connection]\nDEV1=\n", {""}, "", 8, ""},
        SettingsCase{"DevNumberedOutsideOneToTenIgnored",
                     "x\n[Connection]\nDEV0=COM1\nDEV11=COM2\nDEV=COM3\nDEV10=COM4\n",
                     {"COM4"},
                     "-",
                     8,
                     "-"},
        SettingsCase{"EntriesBeyondTheTenthIgnored",
                     "x\n[Connection]\nDEV1=COM1\nDEV2=COM2\nDEV3=COM3\nDEV4=COM4\nDEV5=COM5\nDEV6=COM6\nDEV7=COM7\n"
                     "DEV8=COM8\nDEV9=COM9\nDEV10=COM10\nDEV1=COM11\n",
                     {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "COM10"},
                     "COM1",
                     8,
                     "COM1"},
        SettingsCase{"LinuxDevicePathKeepsItsCase",
                     "x\r\n[Connection]\r\nTOTDEV=2\r\nDEV1=/dev/pts/5\r\nDEV2= ttyUSB0 \r\n",
                     {"/dev/pts/5", "ttyUSB0"},
                     "/dev/pts/5",
                     2,
                     "/dev/pts/5"},
        SettingsCase{
            "OtherLinesIgnored", "x\n[Connection]\n; comment\nBAUD=9600\nDEV1=COM3\n", {"COM3"}, "COM3", 8, "COM3"}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST(EnumerateSerialPortsTest, UsablePortsSetCountAndShowTheLast) {
  testing::FakePortCatalog catalog;
  catalog.ports = {"ttyUSB0", "ttyUSB1", "ttyACM0"};
  PortList list;
  std::uint8_t count = 8;
  EnumerateSerialPorts(catalog, list, count);
  EXPECT_EQ(list.names, catalog.ports);
  EXPECT_EQ(list.shownText, "ttyACM0");
  EXPECT_EQ(count, 3);
}

TEST(EnumerateSerialPortsTest, NoPortKeepsCountAndSaysSo) {
  testing::FakePortCatalog catalog;
  PortList list;
  std::uint8_t count = 8;
  EnumerateSerialPorts(catalog, list, count);
  EXPECT_TRUE(list.names.empty());
  EXPECT_EQ(list.shownText, "无可用的串口");
  EXPECT_EQ(count, 8);
}

TEST(EnumerateSerialPortsTest, PortsBeyondTheTenthIgnored) {
  testing::FakePortCatalog catalog;
  for (int i = 0; i < 12; ++i) catalog.ports.push_back("ttyUSB" + std::to_string(i));
  PortList list;
  std::uint8_t count = 8;
  EnumerateSerialPorts(catalog, list, count);
  EXPECT_EQ(list.names.size(), 10u);
  EXPECT_EQ(list.shownText, "ttyUSB9");
  EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace tamselgp::link
