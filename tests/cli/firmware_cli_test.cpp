// tamselgp-cli firmware pack and info as processes: exit codes, and packed files that the station's loader
// reads back to the image.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/firmware_file.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace {

using tamselgp::testing::CliRun;
using tamselgp::testing::ReadFile;
using tamselgp::testing::RunCli;
using tamselgp::testing::ShellQuoted;

// Deterministic test bytes: byte i is the low 8 bits of i*37 + i/1024, so the added term shifts
// the pattern every KiB. For example, i = 1025 gives 37925 + 1 = 37926, whose low byte is 0x26.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 37 + (i >> 10));
  return bytes;
}

class FirmwareCliTest : public ::testing::Test {
 protected:
  std::string In(const std::string& name) const { return ShellQuoted(dir.path() / name); }
  std::string Out(const std::string& name) const { return ShellQuoted(dir.path() / "out" / name); }
  // Each case and test starts from an empty "out" folder, so a file found there was written by the
  // command just run.
  void EmptyOut() const {
    std::filesystem::remove_all(dir.path() / "out");
    std::filesystem::create_directory(dir.path() / "out");
  }

  tamselgp::testing::TempDir dir;
};

TEST_F(FirmwareCliTest, ExitCodes) {
  dir.Write("image.bin", Pattern(3000));
  // The size 61328 is packed successfully while 61329 is refused with "longer than the 61328
  // bytes", which pins the boundary to a single byte.
  dir.Write("largest.bin", Pattern(61328));
  dir.Write("big.bin", Pattern(61329));
  dir.Write("empty.bin", "");
  dir.Write("text.txt", "not a firmware file");
  // A directory given as the image must fail with exit 1 and have its name in the message.
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    std::string arguments;
    int exitCode;
    std::string errHolds;  // nothing on exit 0
  };
  const std::vector<Case> cases = {
      {"firmware pack " + In("image.bin") + " -o " + Out("Kelvane.FWR"), 0, ""},
      {"firmware pack -o " + Out("Kelvane.FWR") + " " + In("largest.bin"), 0, ""},
      {"firmware pack " + In("big.bin") + " -o " + Out("Kelvane.FWR"), 1, "longer than the 61328 bytes"},
      {"firmware pack " + In("empty.bin") + " -o " + Out("Kelvane.FWR"), 1, "is empty"},
      {"firmware pack " + In("missing.bin") + " -o " + Out("Kelvane.FWR"), 1, "missing.bin"},
      {"firmware pack " + In("folder") + " -o " + Out("Kelvane.FWR"), 1, "folder"},
      {"firmware pack " + In("image.bin") + " -o " + Out("no-such-folder/Kelvane.FWR"), 1, "Kelvane.FWR"},
      {"firmware info " + In("text.txt"), 1, "wrong tag"},
      {"firmware info " + In("missing.FWR"), 1, "missing.FWR"},
      {"firmware", 2, "usage"},
      {"firmware unpack " + In("image.bin"), 2, "unpack"},
      {"firmware pack " + In("image.bin"), 2, "-o FILE"},
      {"firmware pack " + In("image.bin") + " -o", 2, "usage"},
      {"firmware pack " + In("image.bin") + " " + In("big.bin") + " -o " + Out("Kelvane.FWR"), 2, "big.bin"},
      {"firmware info", 2, "usage"},
      {"firmware info " + In("text.txt") + " " + In("image.bin"), 2, "usage"},
  };
  // Each case is run as its own process against the files written above.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EmptyOut();
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.errHolds), std::string::npos) << run.err;
      // Every failure, whether exit 1 or 2, must leave "out" empty, including the rows that name
      // an output folder that does not exist.
      EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out")) << "a failed command wrote a file";
    }
  }
}

TEST_F(FirmwareCliTest, PackedFilesLoadBackToTheImageAndInfoAcceptsThem) {
  const std::string image = Pattern(5000);
  dir.Write("image.bin", image);
  EmptyOut();
  // Two packs of one image: different key tables and masks, the same firmware.
  for (const char* name : {"a.FWR", "b.FWR"}) {
    const CliRun pack = RunCli("firmware pack " + In("image.bin") + " -o " + Out(name));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    // The expected figures agree with 2048-byte blocks: 5000 bytes need three of them, and 3 ×
    // 2048 = 6144.
    EXPECT_NE(pack.out.find("5000 image bytes, end 6144, 3 blocks"), std::string::npos) << pack.out;
    auto firmware = std::make_unique<tamselgp::link::FirmwareImage>();
    // The packed file is read back by the link library's loader, not by the CLI, so the CLI's
    // output is checked against an independent reader.
    const auto check = tamselgp::link::LoadFirmwareFile(dir.path() / "out" / name, *firmware);
    ASSERT_EQ(check.verdict, tamselgp::link::FirmwareVerdict::Accepted);
    // Only the first 5000 bytes, the payload, are compared with the source; the loaded bytes after
    // them up to End are not checked.
    EXPECT_EQ(std::string(firmware->Bytes.begin(), firmware->Bytes.begin() + 5000), image);
    EXPECT_EQ(firmware->End, 6144);
    EXPECT_EQ(firmware->PayloadLength, 5000);

    const CliRun info = RunCli("firmware info " + Out(name));
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.err, "");
    EXPECT_NE(info.out.find("tag: TamFmWr\nend: 6144\npayload length: 5000\nblocks: 3\n"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("verdict: accepted\n"), std::string::npos);
  }
  // The two packs of the same image must differ as files even though both load back to identical
  // contents.
  EXPECT_NE(ReadFile(dir.path() / "out" / "a.FWR"), ReadFile(dir.path() / "out" / "b.FWR"));
}

TEST_F(FirmwareCliTest, InfoNamesWhatStartUpRefusesOrIgnores) {
  dir.Write("image.bin", Pattern(100));
  EmptyOut();
  // A freshly packed file is the base for both damaged variants.
  ASSERT_EQ(RunCli("firmware pack " + In("image.bin") + " -o " + Out("ok.FWR")).exitCode, 0);
  std::string packed = ReadFile(dir.path() / "out" / "ok.FWR");
  std::string damaged = packed;
  // Flips one bit at a fixed position inside the packed file; info must then report the stored sum
  // as wrong.
  damaged[3315] = static_cast<char>(damaged[3315] ^ 0x10);
  dir.Write("damaged.FWR", damaged);
  // Appending 65536 filler bytes takes the file past the 65536-byte limit named in the expected
  // message.
  dir.Write("long.FWR", packed + std::string(65536, 'x'));
  const CliRun wrongSum = RunCli("firmware info " + In("damaged.FWR"));
  // Both refusals exit with 1, but print the verdict on standard output and the reason on standard
  // error.
  EXPECT_EQ(wrongSum.exitCode, 1);
  EXPECT_NE(wrongSum.out.find("verdict: wrong sum\n"), std::string::npos) << wrongSum.out;
  EXPECT_NE(wrongSum.err.find("wrong sum; the station ignores the file"), std::string::npos) << wrongSum.err;
  const CliRun tooLong = RunCli("firmware info " + In("long.FWR"));
  EXPECT_EQ(tooLong.exitCode, 1);
  EXPECT_NE(tooLong.out.find("verdict: too long\n"), std::string::npos) << tooLong.out;
  EXPECT_NE(tooLong.err.find("Firmware file \"long.FWR\" refused: longer than the 65536 bytes"), std::string::npos)
      << tooLong.err;
}

}  // namespace
