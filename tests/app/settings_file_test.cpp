// Hostile "ConfigKvd.ini" files beside the program: start-up stays bounded and says what it refused.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "link_fixture.h"

namespace tamselgp::app {
namespace {

using namespace std::string_literals;
using testing::LinkFixture;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;
// A pane line this long is already far more than an operator reads; a port name line stays well below.
constexpr std::size_t kLongestSaneLine = 512;

// Reserves the full size first, so even the multi-megabyte contents grow the string only once.
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// These are the first two lines of every generated file, so its first DEV entry is the file's
// third line.
const std::string kHead = "TamselGP\n[Connection]\n";
// "/dev/" and 83 three-byte characters fill 254 bytes; the 84th would split at byte 255.
const std::string kLongName = "/dev/" + Repeat("串", 300);
// 5 + 83 × 3 = 254 bytes. The cut keeps whole characters and stays within the 255-byte bound,
// rather than ending in the middle of a character.
const std::string kLongNameCut = "/dev/" + Repeat("串", 83);

// content is a function, so the large contents are built only when their case runs. notices are
// the pane lines expected before the greeting.
struct HostileFile {
  const char* name;
  std::function<std::string()> content;
  std::vector<std::string> ports;
  std::vector<std::string> notices;  // information lines before the greeting
};

// Makes a failing case print only its name instead of its contents.
void PrintTo(const HostileFile& c, std::ostream* os) {
  *os << c.name;
}

class HostileSettingsFileTest : public LinkFixture, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileSettingsFileTest, StartupReadsABoundedPartAndTellsWhatItRefused) {
  const HostileFile& c = GetParam();
  appDir.Write("ConfigKvd.ini", c.content());
  // The firmware is present, so no firmware message mixes into the notices.
  workDir.Write("Kelvane.FWR", "");
  Start();

  EXPECT_EQ(station->Core().PortList(), c.ports);
  for (const std::string& port : station->Core().PortList()) {
    // Whatever the file holds, each listed port stays within 255 bytes and holds no byte below
    // 0x20.
    EXPECT_LE(port.size(), 255u);
    EXPECT_TRUE(std::none_of(port.begin(), port.end(), [](char b) { return static_cast<unsigned char>(b) < 0x20; }));
  }
  std::vector<std::string> texts = TextsSince(0);
  ASSERT_FALSE(texts.empty());
  for (const std::string& text : texts) EXPECT_LE(text.size(), kLongestSaneLine);
  // The greeting is the last line, and everything before it must be exactly the case's notices.
  texts.pop_back();  // the greeting
  EXPECT_EQ(texts, c.notices);
}

// In ControlBytesInNames the "s" suffix keeps the embedded NUL byte. A 100 KiB entry is over the
// 4096-byte line limit and is skipped. The 1 MiB entry runs past the 256 KiB cap, so DEV2 after it
// is never read. 300 KiB of ten-byte padding lines likewise leaves DEV2 unread. 1000 refused
// entries yield eight notices and one summary line.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileSettingsFileTest,
    ::testing::Values(
        HostileFile{"ControlBytesInNames",
                    [] { return kHead + "TOTDEV=3\nDEV1=COM3\0\nDEV2=/dev/tty\x01S0\nDEV3=COM5\n"s; },
                    {"COM5"},
                    {"Entry DEV1 of \"ConfigKvd.ini\" is refused: its port name holds a control character!",
                     "Entry DEV2 of \"ConfigKvd.ini\" is refused: its port name holds a control character!"}},
        HostileFile{"LongNameCutBetweenCharacters",
                    [] { return kHead + "DEV1=" + kLongName + "\nDEV2=COM4\n"; },
                    {kLongNameCut, "COM4"},
                    {"Entry DEV1 of \"ConfigKvd.ini\" is cut to 255 bytes: \"" + kLongNameCut + "\""}},
        HostileFile{"LongNameLineSkipped",
                    [] { return kHead + "DEV1=COM" + std::string(100 * kKiB, '3') + "\nDEV2=COM4\n"; },
                    {"COM4"},
                    {"Line 3 of \"ConfigKvd.ini\" is longer than 4096 bytes and is skipped!"}},
        HostileFile{"MebibyteNameBeyondTheCap",
                    [] { return kHead + "DEV1=COM" + std::string(kMiB, '3') + "\nDEV2=COM4\n"; },
                    {},
                    {"File of \"ConfigKvd.ini\" is longer than 256 KiB: only its first 256 KiB are read!"}},
        HostileFile{"HugeSingleLine",
                    [] { return std::string(8 * kMiB, 'D'); },
                    {},
                    {"File of \"ConfigKvd.ini\" is longer than 256 KiB: only its first 256 KiB are read!"}},
        HostileFile{"FileBeyondTheCap",
                    [] { return kHead + "DEV1=COM3\n" + Repeat("; padding\n", 300 * kKiB / 10) + "DEV2=COM4\n"; },
                    {"COM3"},
                    {"File of \"ConfigKvd.ini\" is longer than 256 KiB: only its first 256 KiB are read!"}},
        HostileFile{"NoticesAreCapped",
                    [] { return kHead + Repeat("DEV1=COM\x7F\n", 1000); },
                    {},
                    [] {
                      std::vector<std::string> notices(
                          8, "Entry DEV1 of \"ConfigKvd.ini\" is refused: its port name holds a control character!");
                      notices.push_back("More lines of \"ConfigKvd.ini\" are skipped or refused!");
                      return notices;
                    }()}),
    [](const ::testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.name); });

#ifndef _WIN32
struct SpecialFile {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};

void PrintTo(const SpecialFile& c, std::ostream* os) {
  *os << c.name;
}

class SpecialSettingsFileTest : public LinkFixture, public ::testing::WithParamInterface<SpecialFile> {};

// Opening a FIFO for reading waits for a writer, and /dev/zero never ends: neither may be read at all.
TEST_P(SpecialSettingsFileTest, IsNotReadAndTheSystemPortsAreListed) {
  // The special file takes the settings file's place in the program folder.
  GetParam().make(appDir.path() / "ConfigKvd.ini");
  // With the file unread, the ports come from the catalog: one port here, hence one programmer.
  catalog.ports = {"ttyUSB0"};
  workDir.Write("Kelvane.FWR", "");
  Start();
  EXPECT_EQ(station->Core().PortList(), catalog.ports);
  EXPECT_EQ(station->Core().State().ProgrammerCount, 1);
  const std::vector<std::string> texts = TextsSince(0);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "File of \"ConfigKvd.ini\" is not a regular file and is not read!");
  EXPECT_TRUE(station->Core().State().ScanPending) << "start-up ran to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpecialSettingsFileTest,
    ::testing::Values(
        SpecialFile{"Fifo", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        SpecialFile{"DevZeroLink",
                    [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); }}),
    [](const ::testing::TestParamInfo<SpecialFile>& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace tamselgp::app
