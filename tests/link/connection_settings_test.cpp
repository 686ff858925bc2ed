#include "link/connection_settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace tamselgp::link {
namespace {

struct SettingsCase {
  const char* name;
  std::string file;
  std::vector<std::string> ports;
  std::string shown;
  int programmerCount;   // after reading, starting from 8
  std::string channel0;  // PortName of channel 0 afterwards ("-" for untouched)
  std::size_t notices{0};
};

// A line of exactly `bytes` bytes (without its line end) that sets TOTDEV=3.
std::string TotdevLineOf(std::size_t bytes) {
  return "TOTDEV=3" + std::string(bytes - 8, ' ');
}

// A file of exactly `bytes` bytes whose last line, without a line end, is DEV1=COM3.
std::string FileEndingInDevOf(std::size_t bytes) {
  const std::string head = "x\n[Connection]\n";
  const std::string last = "DEV1=COM3";
  std::string file = head;
  while (file.size() + last.size() < bytes)
    file += std::string(std::min<std::size_t>(99, bytes - file.size() - last.size() - 1), ';') + "\n";
  return file + last;
}

void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

class ConnectionSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ConnectionSettingsTest, ReadsPortListCountAndChannelNames) {
  const SettingsCase& c = GetParam();
  PortNames names;
  names[0] = "-";
  const testing::TempDir folder;
  PortList list;
  std::uint8_t count = 8;
  ASSERT_TRUE(ReadConnectionSettingsFile(folder.Write("ConfigKvd.ini", c.file), list, names, count));
  EXPECT_EQ(list.names, c.ports);
  EXPECT_EQ(list.shownText, c.shown);
  EXPECT_EQ(count, c.programmerCount);
  EXPECT_EQ(names[0], c.channel0);
  EXPECT_EQ(list.notices.size(), c.notices);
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
            "OtherLinesIgnored", "x\n[Connection]\n; comment\nBAUD=9600\nDEV1=COM3\n", {"COM3"}, "COM3", 8, "COM3"},
        SettingsCase{"LineOfTheLimitIsRead", "x\r\n[Connection]\r\n" + TotdevLineOf(4096) + "\r\n", {}, "-", 3, "-"},
        SettingsCase{"LineOverTheLimitIsSkipped", "x\n[Connection]\n" + TotdevLineOf(4097) + "\n", {}, "-", 8, "-", 1},
        SettingsCase{"FileOfTheLimitIsReadToItsLastLine", FileEndingInDevOf(256 * 1024), {"COM3"}, "COM3", 8, "COM3"},
        SettingsCase{"LineCutByTheFileLimitIsDropped", FileEndingInDevOf(256 * 1024 + 1), {}, "-", 8, "-", 1},
        SettingsCase{"NameOfTheLimitIsKept",
                     "x\n[Connection]\nDEV1=/" + std::string(254, 'p') + "\n",
                     {"/" + std::string(254, 'p')},
                     "/" + std::string(254, 'p'),
                     8,
                     "/" + std::string(254, 'p')},
        SettingsCase{"NameOverTheLimitIsCut",
                     "x\n[Connection]\nDEV1=/" + std::string(255, 'p') + "\n",
                     {"/" + std::string(254, 'p')},
                     "/" + std::string(254, 'p'),
                     8,
                     "/" + std::string(254, 'p'),
                     1},
        SettingsCase{"NameWithTabOrDeleteIsRefused",
                     "x\n[Connection]\nDEV1=tty\tUSB0\nDEV2=COM4\x7F\nDEV3=COM5\n",
                     {"COM5"},
                     "-",
                     8,
                     "-",
                     2}),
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

TEST(EnumerateSerialPortsTest, PortsThatDidNotOpenAreNamedWithTheReason) {
  const struct {
    const char* what;
    int refusedCount;
    std::vector<std::string> notices;
  } rows[] = {
      {"none", 0, {}},
      {"two",
       2,
       {"Port \"ttyUSB10\" is left out of the port list: reason 10",
        "Port \"ttyUSB11\" is left out of the port list: reason 11"}},
      {"past the bound, one line says how many more", 12, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    testing::FakePortCatalog catalog;
    catalog.ports = {"ttyUSB0"};
    for (int i = 0; i < row.refusedCount; ++i) {
      catalog.refused.push_back({"ttyUSB" + std::to_string(10 + i), "reason " + std::to_string(10 + i)});
    }
    PortList list;
    std::uint8_t count = 8;
    EnumerateSerialPorts(catalog, list, count);
    EXPECT_EQ(list.names, catalog.ports) << "a refused port is not listed";
    EXPECT_EQ(count, 1);
    if (row.refusedCount <= static_cast<int>(kMaxSettingsNotices)) {
      EXPECT_EQ(list.notices, row.notices);
    } else {
      ASSERT_EQ(list.notices.size(), kMaxSettingsNotices + 1);
      EXPECT_EQ(list.notices.front(), "Port \"ttyUSB10\" is left out of the port list: reason 10");
      EXPECT_EQ(list.notices.back(), "4 more serial ports are left out: they cannot be opened!");
    }
  }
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
