#include "link/firmware_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/firmware_packer.h"
#include "platform/mt_random.h"
#include "support/temp_dir.h"

namespace tamselgp::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// A firmware file laid out field by field, as the file format describes it, independent of the packer.
struct HandMadeFile {
  std::string tag{"TamFmWr"};
  std::uint16_t wordMask{0x3C5A};
  std::uint16_t end{5120};
  std::uint16_t payloadLength{20};
  std::size_t storedPayload{32};  // P
  long sizeChange{0};             // bytes added to (or cut from) the end of the file
  bool rightSum{true};

  static std::uint8_t Key(std::size_t i) { return static_cast<std::uint8_t>(i * 7 + 3); }
  static std::uint8_t Raw(std::size_t i) { return static_cast<std::uint8_t>(i * 5 + 1); }

  Bytes Build() const {
    Bytes file(3315 + storedPayload + 876 + 4);
    for (std::size_t i = 0; i < 7; ++i) file[i] = tag[i] == 0 ? 0 : static_cast<std::uint8_t>(tag[i] ^ 0xA7);
    const auto put16 = [&](std::size_t at, std::uint16_t v) {
      file[at] = static_cast<std::uint8_t>(v);
      file[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put16(15, wordMask);
    put16(17, end ^ wordMask);
    put16(19, 0x1111 ^ wordMask);
    put16(21, 0x2222 ^ wordMask);
    put16(23, payloadLength ^ wordMask);
    for (std::size_t i = 0; i < 3290; ++i) file[25 + i] = Key(i);
    for (std::size_t i = 0; i < storedPayload; ++i) file[3315 + i] = Raw(i);
    for (std::size_t i = 0; i < 876; ++i) file[3315 + storedPayload + i] = static_cast<std::uint8_t>(0xE0 + i);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 3315 + storedPayload + 876; ++i) sum += file[i];
    if (!rightSum) ++sum;
    for (std::size_t i = 0; i < 4; ++i) file[3315 + storedPayload + 876 + i] = static_cast<std::uint8_t>(sum >> 8 * i);
    file.resize(static_cast<std::size_t>(static_cast<long>(file.size()) + sizeChange));
    return file;
  }
};

class FirmwareFileTest : public ::testing::Test {
 protected:
  FirmwareCheck Load(const Bytes& bytes) {
    const auto path = dir.Write("Kelvane.FWR", std::string(bytes.begin(), bytes.end()));
    return LoadFirmwareFile(path, *firmware);
  }

  testing::TempDir dir;
  std::unique_ptr<FirmwareImage> firmware = std::make_unique<FirmwareImage>();
};

TEST_F(FirmwareFileTest, PayloadLength20DescramblesTwoStepsOf16AndLeavesTheFileBehindThem) {
  const HandMadeFile made;
  const Bytes file = made.Build();
  const FirmwareCheck check = Load(file);
  ASSERT_EQ(check.verdict, FirmwareVerdict::Accepted);
  EXPECT_TRUE(check.refusal.empty());
  EXPECT_TRUE(firmware->Ready);
  EXPECT_EQ(firmware->End, 5120);
  EXPECT_EQ(firmware->PayloadLength, 20);
  for (std::size_t i = 0; i < 32; ++i) {
    const std::uint8_t key = HandMadeFile::Key(4 * (i / 4) + i % 2);
    EXPECT_EQ(firmware->Bytes[i], HandMadeFile::Raw(i) ^ key) << i;
  }
  // Past the 32 descrambled bytes the image still holds the file as read.
  for (std::size_t i = 32; i < file.size(); i += 97) EXPECT_EQ(firmware->Bytes[i], file[i]) << i;
}

TEST_F(FirmwareFileTest, KeyPositionsFrom3290CountAsZeroAndTheKeyRepeatsEvery1024Groups) {
  HandMadeFile made;
  made.payloadLength = made.storedPayload = 4 * 1028;  // groups 0 to 1027, a multiple of 16 bytes
  ASSERT_EQ(Load(made.Build()).verdict, FirmwareVerdict::Accepted);
  struct Case {
    std::size_t group;
    std::uint8_t a;  // the key of bytes 0 and 2
    std::uint8_t c;  // the key of bytes 1 and 3
  };
  const Case cases[] = {
      {1, HandMadeFile::Key(4), HandMadeFile::Key(5)},
      {822, HandMadeFile::Key(3288), HandMadeFile::Key(3289)},  // the last whole key pair
      {823, 0, 0},                                              // positions 3292, 3293 lie past the table
      {1023, 0, 0},
      {1024, HandMadeFile::Key(0), HandMadeFile::Key(1)},  // group 1024 starts the key again
  };
  for (const Case& c : cases) {
    for (std::size_t t = 0; t < 4; ++t) {
      const std::size_t at = 4 * c.group + t;
      EXPECT_EQ(firmware->Bytes[at], HandMadeFile::Raw(at) ^ (t % 2 == 0 ? c.a : c.c)) << c.group << "/" << t;
    }
  }
}

TEST_F(FirmwareFileTest, HostileFilesAreRefusedWithOneLineAndDamagedOnesSilently) {
  struct Case {
    const char* name;
    HandMadeFile file;
    FirmwareVerdict verdict;
    const char* line;  // what the refusal says after the file name; nullptr: no line
  };
  const auto with = [](auto change) {
    HandMadeFile file;
    change(file);
    return file;
  };
  const Case cases[] = {
      {"longer than the image", with([](HandMadeFile& f) { f.sizeChange = 65537 - (3315 + 32 + 880); }),
       FirmwareVerdict::TooLong, "longer than the 65536 bytes of the firmware image."},
      {"one byte short of its sum", with([](HandMadeFile& f) { f.sizeChange = -1; }), FirmwareVerdict::TooShort,
       "4226 bytes, fewer than the 4227 its payload length 20 needs."},
      {"payload length beyond the file", with([](HandMadeFile& f) { f.payloadLength = 65535; }),
       FirmwareVerdict::TooShort, "4227 bytes, fewer than the 69731 its payload length 65535 needs."},
      {"end below start", with([](HandMadeFile& f) { f.end = 4095; }), FirmwareVerdict::EndBelowStart,
       "firmware end 4095 lies below the firmware start 4096."},
      {"33 blocks", with([](HandMadeFile& f) { f.end = 4096 + 32 * 1024; }), FirmwareVerdict::TooManyBlocks,
       "firmware end 36864 needs 33 blocks, more than the 32 of the firmware image."},
      {"largest end", with([](HandMadeFile& f) { f.end = 4096 + 32 * 1024 - 1; }), FirmwareVerdict::Accepted, nullptr},
      {"tag not masked", with([](HandMadeFile& f) { f.tag = "\xF3\xC6\xCA\xE1\xCA\xF0\xD5"; }),
       FirmwareVerdict::WrongTag, nullptr},
      {"tag one letter off", with([](HandMadeFile& f) { f.tag = "TamFmWR"; }), FirmwareVerdict::WrongTag, nullptr},
      {"wrong sum", with([](HandMadeFile& f) { f.rightSum = false; }), FirmwareVerdict::WrongSum, nullptr},
      {"trailing bytes after the sum", with([](HandMadeFile& f) { f.sizeChange = 100; }), FirmwareVerdict::Accepted,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    firmware->Ready = true;  // left from an earlier load
    const FirmwareCheck check = Load(c.file.Build());
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_EQ(firmware->Ready, c.verdict == FirmwareVerdict::Accepted);
    EXPECT_EQ(check.refusal, c.line ? "Firmware file \"Kelvane.FWR\" refused: " + std::string(c.line) : "");
  }
}

TEST_F(FirmwareFileTest, OneChangedPayloadByteFailsTheSum) {
  Bytes file = HandMadeFile{}.Build();
  ASSERT_EQ(Load(file).verdict, FirmwareVerdict::Accepted);
  file[3315 + 7] ^= 0x01;
  const FirmwareCheck check = Load(file);
  EXPECT_EQ(check.verdict, FirmwareVerdict::WrongSum);
  EXPECT_EQ(check.computedSum, check.storedSum + 1);  // the byte's low bit was clear, now it is set
  EXPECT_FALSE(firmware->Ready);
}

TEST_F(FirmwareFileTest, OnlyARegularFileIsRead) {
  std::filesystem::create_directory(dir.path() / "Kelvane.FWR");
  firmware->Ready = true;
  const FirmwareCheck check = LoadFirmwareFile(dir.path() / "Kelvane.FWR", *firmware);
  EXPECT_EQ(check.verdict, FirmwareVerdict::Unreadable);
  EXPECT_EQ(check.refusal, "Firmware file \"Kelvane.FWR\" refused: it cannot be read as a regular file.");
  EXPECT_FALSE(firmware->Ready);
}

TEST_F(FirmwareFileTest, PackedImagesLoadBackWithAnEndThatSendsEveryByte) {
  struct Case {
    std::size_t size;
    std::uint16_t end;
  };
  // 2,048 image offsets a block; the end counts blocks in steps of 1,024.
  const Case cases[] = {{1, 4096}, {2048, 4096}, {2049, 5120}, {40000, 4096 + 19 * 1024}, {kFirmwareMaxPayload, 33792}};
  platform::MtRandom random;
  random.Seed(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bytes image(c.size);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    const auto packed = PackFirmware(image, random);
    ASSERT_TRUE(packed.has_value());
    ASSERT_EQ(Load(*packed).verdict, FirmwareVerdict::Accepted);
    EXPECT_EQ(firmware->End, c.end);
    EXPECT_GE(static_cast<std::size_t>(FirmwareBlockTotal(firmware->End)) * 2048, c.size);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), firmware->Bytes.begin()));
  }
  EXPECT_EQ(kFirmwareMaxPayload, 61328u);  // the largest multiple of 16 that leaves room for 4,195 bytes
  EXPECT_FALSE(PackFirmware(Bytes(kFirmwareMaxPayload + 1), random).has_value());
  EXPECT_FALSE(PackFirmware(Bytes{}, random).has_value());
}

}  // namespace
}  // namespace tamselgp::link
