// tamselgp-cli checksum and convert, run as processes on files written by srec_cat, with the results
// checked against srec_cat's own binary output and Boost.CRC.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <boost/crc.hpp>
#include <random>

#include "support/cli_run.h"
#include "support/record_text.h"
#include "support/temp_dir.h"
#include "support/split_lines.h"

namespace {

using tamselgp::testing::Hex8Text;

using tamselgp::testing::CliRun;
using tamselgp::testing::Lines;
using tamselgp::testing::ReadFile;
using tamselgp::testing::RunCli;
using tamselgp::testing::RunCommand;
using tamselgp::testing::ShellQuoted;

// The same part used by the other CLI tests. kMainBytes below is its main-flash size, 393216
// bytes.
constexpr const char* kPart = "R7F7010224xxx";  // RH850/F1L: 384 KiB main, 32 KiB data
constexpr std::size_t kMainBytes = 384 * 1024;

class ImageCliTest : public ::testing::Test {
 protected:
  // Random bytes at two places (the second crossing a 64 KiB boundary), written by srec_cat.
  std::filesystem::path SrecCatFile(const std::string& name, const std::string& format) {
    // The fixed seed gives the same random bytes on every run, so the two files and their CRCs are
    // reproducible.
    std::mt19937 random(1234);
    // Block a (5000 bytes) goes at 0x100. Block b (70000 = 0x11170 bytes) goes at 0x1FF00 and ends
    // at 0x3106F, crossing both 0x20000 and 0x30000, which exercises extended-address records.
    std::string a(5000, '\0'), b(70000, '\0');
    for (char& c : a) c = static_cast<char>(random());
    for (char& c : b) c = static_cast<char>(random());
    const auto pa = dir.Write("a.bin", a), pb = dir.Write("b.bin", b);
    const auto out = dir.path() / name;
    // srec_cat joins the two binaries at their offsets and writes them in the requested format
    // (-intel or -motorola).
    const CliRun run = RunCommand("srec_cat " + ShellQuoted(pa) + " -binary -offset 0x100 " + ShellQuoted(pb) +
                                  " -binary -offset 0x1FF00 -o " + ShellQuoted(out) + " " + format);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return out;
  }
  // srec_cat's own binary image of a file over the main area, blank 0xFF.
  std::string SrecCatImage(const std::filesystem::path& file, const std::string& format, std::size_t size,
                           const std::string& offset = "0") {
    // The reference image is rewritten into the same peer.bin on every call and returned as a
    // string.
    const auto out = dir.path() / "peer.bin";
    // "-offset -X" moves address X down to byte 0, and -fill 0xFF over 0..size blanks every gap.
    // For example, the data check uses X = 0xFF200000 with a size of 32 KiB.
    const CliRun run = RunCommand("srec_cat " + ShellQuoted(file) + " " + format + " -offset -" + offset +
                                  " -fill 0xFF 0 " + std::to_string(size) + " -o " + ShellQuoted(out) + " -binary");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadFile(out);
  }
  tamselgp::testing::TempDir dir;
};

TEST_F(ImageCliTest, ChecksumPrintsThePaneLinesWithTheCrcOfTheMainArea) {
  for (const auto& [name, format] : {std::pair{"fw.hex", "-intel"}, {"fw.mot", "-motorola"}}) {
    SCOPED_TRACE(name);
    const auto file = SrecCatFile(name, format);
    const std::string image = SrecCatImage(file, format, kMainBytes);
    // A CRC-32 with polynomial 0x04C11DB7, initial value 0xFFFFFFFF, no final XOR and no
    // reflection, taken over all 393216 bytes including the 0xFF fill.
    boost::crc_optimal<32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false> crc;
    crc.process_bytes(image.data(), image.size());

    const CliRun run = RunCli(std::string("checksum --chip ") + kPart + " " + ShellQuoted(file));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // At least nine lines are required because indices up to 7 are compared below.
    ASSERT_GE(lines.size(), 9u) << run.out;
    EXPECT_EQ(lines[0], "   > 目标文件首地址 = 0x00000100.");
    // The end address is 0x1FF00 + 70000 - 1 = 0x3106F.
    EXPECT_EQ(lines[1], "   > 目标文件尾地址 = " + Hex8Text(0x1FF00 + 70000 - 1) + ".");
    EXPECT_EQ(lines[5], "   > 目标Flash首地址 = 0x00000000.");
    // 0x5FFFF is 384 KiB minus one, the last byte of the main area.
    EXPECT_EQ(lines[6], "   > 目标Flash尾地址 = 0x0005FFFF.");
    EXPECT_EQ(lines[7], "   > 目标芯片校验和  = " + Hex8Text(crc.checksum()) + ".");
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
}

TEST_F(ImageCliTest, BadLinesGoToStandardErrorAndGiveExitStatusThree) {
  using tamselgp::testing::IntelRecord;
  const auto file = dir.Write("bad.hex", IntelRecord(0x10, 0, {1, 2}) + "\n" + IntelRecord(0x20, 0, {3}, 5) + "\n" +
                                             "S1030000FC\n:00000001FF\n");
  const CliRun run = RunCli(std::string("checksum --chip ") + kPart + " " + ShellQuoted(file));
  EXPECT_EQ(run.exitCode, 3);
  // Bad lines go to standard error one per line, in file order, and the command still prints its
  // results and exits with 3.
  EXPECT_EQ(Lines(run.err), (std::vector<std::string>{"Line 2 Data Error : 4.", "Line 3 Data Error : 1."}));
  ASSERT_FALSE(Lines(run.out).empty());
  // The file checksum, 6, equals 1 + 2 + 3, the data bytes of the two Intel data records.
  EXPECT_EQ(Lines(run.out)[2], "   > 目标文件校验和 = 0x00000006.");
}

// Only regular files are loaded: a directory, a link to a device and a FIFO with no writer are
// refused at once as unreadable, whichever load they are given to.
TEST_F(ImageCliTest, FilesThatAreNotRegularFilesAreUnreadable) {
  // The non-regular inputs are a directory, two links to a character device (one for each of the
  // two input kinds) and a FIFO. Opening the FIFO would block if it were opened like a regular
  // file.
  std::filesystem::create_directory(dir.path() / "folder.bin");
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.hex");
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.bin");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.mot").c_str(), 0600), 0);
  const auto good = dir.Write("ok.hex", ":00000001FF\n");
  const std::pair<const char*, const char*> files[] = {{"folder.bin", "Is a directory"},
                                                       {"zero.hex", "Not a regular file"},
                                                       {"zero.bin", "Not a regular file"},
                                                       {"pipe.mot", "Not a regular file"}};
  for (const auto& [name, reason] : files) {
    const auto path = dir.path() / name;
    // With an empty option the bad path is the first file. Otherwise a good file comes first and
    // the bad path goes through --more, --data or --ext, so every load route is checked.
    for (const std::string option : {"", "--more ", "--data ", "--ext "}) {
      SCOPED_TRACE(option + name);
      const CliRun run = RunCli(std::string("checksum --chip ") + kPart + " " +
                                (option.empty() ? "" : ShellQuoted(good) + " ") + option + ShellQuoted(path));
      EXPECT_EQ(run.exitCode, 1);
      // The whole of standard error is compared: the program's name, the path as given, and the
      // system's reason.
      EXPECT_EQ(run.err, "tamselgp-cli: cannot open '" + path.string() + "': " + reason + "\n");
      EXPECT_TRUE(run.out.empty());
    }
  }
}

TEST_F(ImageCliTest, DataFilesAndBinaryOffsetsLoadAsTheWindowLoadsThem) {
  // Three raw bytes. The offset places them so the main image holds 01 02 03 at 0x1000, followed
  // by blank 0xFF.
  const auto bin = dir.Write("fw.bin", std::string("\x01\x02\x03", 3));
  // A type-4 Intel record sets the upper address to 0xFF20, so the following record's byte 0xAA
  // lands at 0xFF200010, inside the data area.
  const auto data = dir.Write("d.hex", tamselgp::testing::IntelRecord(0, 4, {0xFF, 0x20}) + "\n" +
                                           tamselgp::testing::IntelRecord(0x10, 0, {0xAA}) + "\n");
  const auto out = dir.path() / "main.bin";
  CliRun run = RunCli(std::string("convert --chip ") + kPart + " --offset 0x1008 " + ShellQuoted(bin) + " -o " +
                      ShellQuoted(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string main = ReadFile(out);
  ASSERT_EQ(main.size(), kMainBytes);
  EXPECT_EQ(main.substr(0x1000, 4), std::string("\x01\x02\x03\xFF", 4));

  const auto dataOut = dir.path() / "data.hex";
  run = RunCli(std::string("convert --chip ") + kPart + " --area data " + ShellQuoted(data) + " -o " +
               ShellQuoted(dataOut));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Read back from 0xFF200000 over 32 KiB, index 0x10 holds the data byte and 0x11 must stay
  // blank.
  const std::string dataImage = SrecCatImage(dataOut, "-intel", 32 * 1024, "0xFF200000");
  EXPECT_EQ(static_cast<unsigned char>(dataImage[0x10]), 0xAA);
  EXPECT_EQ(static_cast<unsigned char>(dataImage[0x11]), 0xFF);

  // With --data, checksum prints the data-flash sum line as well.
  run = RunCli(std::string("checksum --chip ") + kPart + " " + ShellQuoted(bin) + " --data " + ShellQuoted(data));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("> Data Flash CheckSum32 = "), std::string::npos);
}

TEST_F(ImageCliTest, ConvertWritesTheMainAreaAsSrecCatReadsIt) {
  const auto file = SrecCatFile("fw.hex", "-intel");
  const std::string expected = SrecCatImage(file, "-intel", kMainBytes);
  // An empty format string marks the binary output, which is compared as raw bytes. The hex and
  // mot outputs are converted back through srec_cat first.
  for (const auto& [name, format] : {std::pair{"out.bin", ""}, {"out.hex", "-intel"}, {"out.mot", "-motorola"}}) {
    SCOPED_TRACE(name);
    const auto out = dir.path() / name;
    const CliRun run =
        RunCli(std::string("convert --chip ") + kPart + " " + ShellQuoted(file) + " -o " + ShellQuoted(out));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string written = *format ? SrecCatImage(out, format, kMainBytes) : ReadFile(out);
    // EXPECT_TRUE is used instead of EXPECT_EQ so that a mismatch does not print two 384 KiB
    // images.
    EXPECT_TRUE(written == expected);
  }
}

}  // namespace
