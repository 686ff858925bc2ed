// The project file: its layout decoded here by hand from the documented offsets, the round trip, the
// damage the sum catches, short files, hostile sizes and the model table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "image/project_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace tamselgp::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The offsets below count bytes from the file's start. The pad runs from 354 up to the config tag,
// 2049 bytes; the config tag at 2403 is followed by its key byte and 2048 config bytes, which
// bring it to the main tag at 4455; three tag bytes and a four-byte start index then bring the
// main run to 4462.
constexpr std::size_t kPadAt = 354;
constexpr std::size_t kConfigTagAt = 2403;
constexpr std::size_t kMainTagAt = 4455;
constexpr std::size_t kMainRunAt = 4462;
// The filler that follows the sum at the end of the file, which the sum does not cover.
constexpr std::size_t kFiller = 256;
// The XOR mask the name fields are stored under.
constexpr std::uint8_t kNameMask = 0xF7;

std::uint32_t U32At(const Bytes& file, std::size_t at) {
  // Little-endian; the top byte is widened to std::uint32_t before the 24-bit shift, since
  // shifting a promoted int that far could reach its sign bit.
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t{file[at + 3]} << 24;
}
std::uint16_t U16At(const Bytes& file, std::size_t at) {
  // A little-endian 16-bit field.
  return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}
void PutU32(Bytes& file, std::size_t at, std::uint32_t value) {
  // Writes the value little-endian over four bytes from at.
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// Reads a masked name: it stops at the first raw zero byte or after width bytes, XOR-ing each byte
// with the mask.
std::string Unmasked(const Bytes& file, std::size_t at, std::size_t width, std::uint8_t mask) {
  std::string text;
  for (std::size_t i = at; i < at + width && file[i] != 0; ++i) text.push_back(static_cast<char>(file[i] ^ mask));
  return text;
}
std::size_t SumAt(const Bytes& file) {
  // The four-byte sum sits just before the 256 bytes of filler.
  return file.size() - kFiller - 4;
}
/// Stores the byte sum of everything before the sum field, as a writer of a deliberate file would.
void Resum(Bytes& file) {
  // The sum is accumulated in std::uint32_t, so it wraps modulo 2^32 just as the field holds it.
  PutU32(file, SumAt(file), std::accumulate(file.begin(), file.begin() + SumAt(file), std::uint32_t{0}));
}

class ProjectFileTest : public ::testing::Test {
 protected:
  ProjectFileTest() {
    std::mt19937 engine(7);
    // The values come from mt19937 seeded with 7, so a failure gives the same pad, keys and filler
    // on each run.
    random.values.resize(997);  // a prime length: two files never draw the same bytes
    for (auto& v : random.values) v = engine();
    header.ChipName = "R7F7010493xxx";
    header.ObjectFileName = "Ä-firmware v2.hex";
    header.QuantityLimit = 0x01020304;
    header.SerialStep = 0x0506;
    header.FamilyCode = 80;
    header.SeriesCode = 0x02;
    header.ChipIndex = 7;
    header.MainBytes = 3 * 1024;
    header.DataFlashKB = 5;  // five bytes of the data image travel
    header.ExtFlashUnits = 128;
    header.MainFlashStart = 0x11223344;
    header.DataFlashStart = 0xFF200000;
    header.ExtFlashStart = 0x01000000;
    header.ProjectFlags = 0x08;
    header.Sums = {0xA1A2A3A4, 0xB1B2, 0xC1C2, 0xD1D2D3D4, 0xE1E2, 0xF1F2, 0x91929394, 0x8182, 0x7172};
    header.ConfigBinarySum = 0x6162;
    header.ConfigMakerSum = 0x5152;
    // The fill patterns change with the index, so a byte that lands one place off or is unmasked
    // with the wrong key reads back as a different value.
    for (std::size_t i = 0; i < config.size(); ++i) config[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
    // 8192 bytes are filled, but only MainBytes of them, 3 KiB, go into the file.
    for (std::size_t i = 0; i < 8192; ++i) images.MainFlashImage[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    for (std::size_t i = 0; i < 64; ++i) images.DataFlashImage[i] = static_cast<std::uint8_t>(0x40 + i);
  }

  // Dereferences the writer's result, so a failed write would stop the test at this point.
  Bytes Write() { return *ProjectFileBytes(header, config, images, random); }

  testing::FakeRandom random;
  ProjectHeader header;
  ProjectConfigBytes config{};
  MemoryImages images;
};

// The offsets of the file as docs/projects.md lays them out, decoded without the reader.
TEST_F(ProjectFileTest, FieldsRunsAndSumStandWhereTheLayoutSays) {
  const Bytes file = Write();
  // The magic takes bytes 0 to 5, followed by a version byte of 1 and the station's model code.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "Quorix");
  EXPECT_EQ(file[6], 1);
  EXPECT_EQ(file[7], kStationModelCode);
  EXPECT_EQ(Unmasked(file, 8, 16, kNameMask), "TamselGP8700");
  EXPECT_EQ(Unmasked(file, 24, 20, kNameMask), header.ChipName);
  EXPECT_EQ(Unmasked(file, 44, 48, kNameMask), header.ObjectFileName);
  EXPECT_EQ(U32At(file, 156), header.QuantityLimit);
  EXPECT_EQ(U16At(file, 160), header.SerialStep);
  EXPECT_EQ((Bytes{file[162], file[163], file[164]}), (Bytes{80, 0x02, 7}));
  // Bytes 256 and 257 hold a fixed 1 and 0 ahead of the area sizes.
  EXPECT_EQ((Bytes{file[256], file[257]}), (Bytes{1, 0}));
  EXPECT_EQ(U32At(file, 258), 3u * 1024);
  EXPECT_EQ(U16At(file, 262), 5);
  EXPECT_EQ(U16At(file, 264), 128);
  EXPECT_EQ(U32At(file, 280), header.MainFlashStart);
  EXPECT_EQ(U32At(file, 284), header.DataFlashStart);
  EXPECT_EQ(U32At(file, 288), header.ExtFlashStart);
  EXPECT_EQ(file[304], 0x08);
  // The eight 16-bit sums are stored as 32-bit words from 306 on, in this order, which brings them
  // to 338, where the three 32-bit sums follow.
  const std::vector<std::uint32_t> sums16 = {0xB1B2, 0xC1C2, 0xE1E2, 0xF1F2, 0x6162, 0x5152, 0x8182, 0x7172};
  for (std::size_t k = 0; k < sums16.size(); ++k) EXPECT_EQ(U32At(file, 306 + 4 * k), sums16[k]) << k;
  EXPECT_EQ(U32At(file, 338), 0xA1A2A3A4u);
  EXPECT_EQ(U32At(file, 342), 0xD1D2D3D4u);
  EXPECT_EQ(U32At(file, 346), 0x91929394u);
  // Separator bytes between the field groups that the writer leaves as zero.
  for (std::size_t at : {92u, 165u, 266u, 292u, 305u, 350u}) EXPECT_EQ(file[at], 0) << at;

  const Bytes pad(file.begin() + kPadAt, file.begin() + kConfigTagAt);
  EXPECT_TRUE(std::all_of(pad.begin(), pad.end(), [](std::uint8_t b) { return b <= 254; }));
  EXPECT_EQ(Unmasked(file, kConfigTagAt, 3, 0xF9), "CFG");
  const std::uint8_t configKey = file[kConfigTagAt + 3];
  for (std::size_t j = 0; j < config.size(); ++j) {
    // Each config byte is stored under two XORs: the pad byte of the same index and the single key
    // byte right after the tag.
    ASSERT_EQ(file[kConfigTagAt + 4 + j] ^ pad[j] ^ configKey, config[j]) << j;
  }
  EXPECT_EQ(Unmasked(file, kMainTagAt, 3, 0xFB), "MFM");
  // The main run's start index is zero, because the run begins at MainIndex 0.
  EXPECT_EQ(U32At(file, kMainTagAt + 3), 0u);

  // One key before the data and one after each KiB, the last full KiB included.
  std::size_t at = kMainRunAt;
  for (std::size_t j = 0; j < header.MainBytes; ++j) {
    // Key k lies at k * 1025 bytes into the run, and byte j lies one past its KiB's key; for j =
    // 1024 the key is at offset 1025 and the byte at offset 1026. The pad repeats for every KiB.
    const std::uint8_t key = file[at + (j / 1024) * 1025];
    ASSERT_EQ(file[at + 1 + j + j / 1024] ^ pad[j % 1024] ^ key, images.MainFlashImage[j]) << j;
  }
  // Steps over the main run: its first key, then for each KiB 1024 bytes and a key, which comes to
  // 3076 bytes for 3 KiB.
  at += 1 + 3 * 1025;
  EXPECT_EQ(Unmasked(file, at, 3, 0xFD), "EEP");
  EXPECT_EQ(U16At(file, at + 3), 5);
  // The data section stores a count of 5, then one key byte, then the five bytes, each under its
  // own pad byte and that key.
  for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(file[at + 6 + j] ^ pad[j] ^ file[at + 5], 0x40 + j);
  // Tag, count, key and the five bytes, 11 in all, which bring the position to the sum.
  at += 3 + 2 + 1 + 5;
  EXPECT_EQ(at, SumAt(file));
  // The sum covers every byte before it, the magic included.
  EXPECT_EQ(U32At(file, at), std::accumulate(file.begin(), file.begin() + at, std::uint32_t{0}));
  EXPECT_EQ(file.size(), at + 4 + kFiller);
  // Like the pad, the filler never holds 255.
  EXPECT_TRUE(std::all_of(file.end() - kFiller, file.end(), [](std::uint8_t b) { return b <= 254; }));
}

TEST_F(ProjectFileTest, ReadingGivesBackWhatWasWritten_TwoWritesDifferAsFiles) {
  const Bytes first = Write();
  const Bytes second = Write();
  // The fake random source goes on from where the first write stopped, so the second write draws
  // different pad, keys and filler.
  EXPECT_NE(first, second);  // new pad, keys and filler
  for (const Bytes& file : {first, second}) {
    const ProjectRead read = ParseProject(file);
    ASSERT_EQ(read.result, kProjectOk) << read.detail;
    ASSERT_TRUE(read.content);
    const ProjectHeader& got = read.content->Header;
    // The model code and name come from the writer, not from the header the fixture filled in.
    EXPECT_EQ(got.ModelCode, 15);
    EXPECT_EQ(got.ModelName, "TamselGP8700");
    EXPECT_EQ(got.ChipName, header.ChipName);
    EXPECT_EQ(got.ObjectFileName, header.ObjectFileName);
    EXPECT_EQ(got.QuantityLimit, header.QuantityLimit);
    EXPECT_EQ(got.SerialStep, header.SerialStep);
    EXPECT_EQ(got.FamilyCode, 80);
    EXPECT_EQ(got.SeriesCode, header.SeriesCode);
    EXPECT_EQ(got.ChipIndex, header.ChipIndex);
    EXPECT_EQ(got.MainBytes, header.MainBytes);
    EXPECT_EQ(got.DataFlashKB, header.DataFlashKB);
    EXPECT_EQ(got.ExtFlashUnits, header.ExtFlashUnits);
    EXPECT_EQ(got.MainFlashStart, header.MainFlashStart);
    EXPECT_EQ(got.DataFlashStart, header.DataFlashStart);
    EXPECT_EQ(got.ExtFlashStart, header.ExtFlashStart);
    EXPECT_EQ(got.ProjectFlags, header.ProjectFlags);
    const auto sums = [](const ImageSums& x) {
      return std::vector<std::uint32_t>{x.MainVerifySum, x.MainBinarySum, x.MainMakerSum,
                                        x.DataVerifySum, x.DataBinarySum, x.DataMakerSum,
                                        x.ExtVerifySum,  x.ExtBinarySum,  x.ExtMakerSum};
    };
    EXPECT_EQ(sums(got.Sums), sums(header.Sums));
    EXPECT_EQ(got.ConfigBinarySum, header.ConfigBinarySum);
    EXPECT_EQ(got.ConfigMakerSum, header.ConfigMakerSum);
    EXPECT_EQ(read.content->Config, config);
    EXPECT_EQ(read.content->MainIndex, 0u);
    EXPECT_TRUE(std::equal(read.content->Main.begin(), read.content->Main.end(), images.MainFlashImage.begin()));
    EXPECT_EQ(read.content->Main.size(), header.MainBytes);
    // Only DataFlashKB bytes of the data image, five here, come back, and they start with the
    // image's first byte.
    EXPECT_EQ(read.content->Data, (Bytes{0x40, 0x41, 0x42, 0x43, 0x44}));
  }
}

// Flipping bit 0 of any byte from 6 through the sum field gives the corrupted message and no
// content; flips in the filler still read as sound. Bytes 0 to 5 are left to the next test,
// because a change there gives a different result.
TEST_F(ProjectFileTest, EveryByteFromSixThroughTheSumIsCovered_TheFillerIsNot) {
  const Bytes sound = Write();
  for (std::size_t at = 6; at < sound.size(); ++at) {
    Bytes file = sound;
    file[at] ^= 0x01;
    const ProjectRead read = ParseProject(file);
    if (at < sound.size() - kFiller) {
      ASSERT_NE(read.result, kProjectOk) << at;
      ASSERT_EQ(ProjectResultMessage(read.result), "Project File Data Has Been Corrupted!") << at;
      ASSERT_FALSE(read.content) << at;
      ASSERT_FALSE(read.detail.empty()) << at;
    } else {
      ASSERT_EQ(read.result, kProjectOk) << at;
    }
  }
}

// A change to any of the six magic bytes makes the file not a project at all, which is a different
// result from a corrupted one.
TEST_F(ProjectFileTest, WrongMagicIsNotAProject) {
  for (std::size_t at = 0; at < 6; ++at) {
    Bytes file = Write();
    file[at] ^= 0x20;
    const ProjectRead read = ParseProject(file);
    EXPECT_EQ(read.result, kProjectNotQuorix) << at;
    EXPECT_EQ(ProjectResultMessage(read.result), "Not Valid Quorix Project File!");
    EXPECT_FALSE(read.content);
  }
}

// A wrong tag leaves its section unread; when several are wrong the last one's code remains.
TEST_F(ProjectFileTest, WrongTagLeavesItsSectionUnread_LastWrongTagGivesTheCode) {
  header.DataFlashKB = 0;  // the data section is its tag and a zero count
  const Bytes sound = Write();
  const std::size_t configRun = 1 + 2048;
  const std::size_t mainRun = 1 + 3 * 1025;
  const std::size_t dataTagAt = kMainRunAt + mainRun;
  struct Garbled {
    std::size_t tagAt;
    std::size_t kept;     // bytes after the tag the reader takes all the same
    std::size_t dropped;  // what the section held
  };
  // Rebuilds the file with each listed tag replaced by "xyz": it keeps `kept` bytes after the tag
  // and leaves out `dropped` bytes, since the reader does not read a section whose tag is wrong.
  // It then sums the file again so that the tag is the only fault. The list has to be in file
  // order.
  const auto readWith = [&](std::vector<Garbled> garbled) {
    Bytes file;
    std::size_t from = 0;
    for (const Garbled& g : garbled) {
      file.insert(file.end(), sound.begin() + from, sound.begin() + g.tagAt);
      file.insert(file.end(), {'x', 'y', 'z'});
      file.insert(file.end(), sound.begin() + g.tagAt + 3, sound.begin() + g.tagAt + 3 + g.kept);
      from = g.tagAt + 3 + g.kept + g.dropped;
    }
    file.insert(file.end(), sound.begin() + from, sound.end());
    Resum(file);
    return ParseProject(file).result;
  };
  // The dropped config section is its key byte and 2048 bytes; the data section with a count of
  // zero loses only that two-byte count.
  const Garbled configSection{kConfigTagAt, 0, configRun};
  const Garbled mainSection{kMainTagAt, 4, mainRun};  // the start index is read whatever the tag
  const Garbled dataSection{dataTagAt, 0, 2};
  EXPECT_EQ(readWith({}), kProjectOk);
  EXPECT_EQ(readWith({configSection}), kProjectConfigTagWrong);
  EXPECT_EQ(readWith({mainSection}), kProjectMainTagWrong);
  EXPECT_EQ(readWith({dataSection}), kProjectDataTagWrong);
  // With both the config and main tags wrong, the main tag's code is what remains.
  EXPECT_EQ(readWith({configSection, mainSection}), kProjectMainTagWrong);
  EXPECT_EQ(readWith({configSection, dataSection}), kProjectDataTagWrong);
}

TEST_F(ProjectFileTest, ShortFilesFail) {
  const Bytes sound = Write();
  const std::size_t sumAt = SumAt(sound);
  for (std::size_t length : {std::size_t{0}, std::size_t{6}, std::size_t{300}, kConfigTagAt, kMainRunAt + 2000,
                             sumAt - 1, sumAt, sumAt + 3}) {
    const ProjectRead read = ParseProject(std::span(sound).first(length));
    EXPECT_NE(read.result, kProjectOk) << length;
    EXPECT_FALSE(read.content) << length;
  }
  // Cut three bytes into the sum field, the file fails on its sum rather than on anything before
  // it.
  EXPECT_EQ(ParseProject(std::span(sound).first(sumAt + 3)).result, kProjectSumWrong);
  EXPECT_EQ(ParseProject(std::span(sound).first(sumAt + 4)).result, kProjectOk);  // the filler is not read
}

// A file whose sum is right but whose sizes or start index would put bytes outside an image.
TEST_F(ProjectFileTest, SizesAndStartIndexOutsideTheImagesAreRefused) {
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    int width;
    int result;
  };
  // The highest start index at which the 3 KiB main run still ends inside the main image.
  const std::uint32_t lastFit = static_cast<std::uint32_t>(kMainImageSize - 3 * 1024);
  const std::vector<Case> cases = {
      {"main size 4 GiB", 258, 0xFFFFFFFF, 4, kProjectAreaOutside},
      {"main size one KiB past the image", 258, kMainImageSize + 1024, 4, kProjectAreaOutside},
      {"data 257 KiB", 262, 257, 2, kProjectAreaOutside},
      {"data 256 KiB fits", 262, 256, 2, kProjectOk},
      {"ext 257 units", 264, 257, 2, kProjectAreaOutside},
      {"ext 65535 units", 264, 0xFFFF, 2, kProjectAreaOutside},
      {"ext 256 units fit", 264, 256, 2, kProjectOk},
      {"start index 16 past the last fit", kMainTagAt + 3, lastFit + 16, 4, kProjectAreaOutside},
      {"start index wraps", kMainTagAt + 3, 0xFFFFFFF0, 4, kProjectAreaOutside},
      {"start index of the last fit", kMainTagAt + 3, lastFit + 15, 4, kProjectOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = Write();
    // Writes the case's value little-endian over `width` bytes at its offset; the sum is then made
    // right again so that only the size check can refuse the file.
    for (int i = 0; i < c.width; ++i) file[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
    Resum(file);
    const ProjectRead read = ParseProject(file);
    EXPECT_EQ(read.result, c.result) << read.detail;
    EXPECT_EQ(read.content.has_value(), c.result == kProjectOk);
    if (c.result != kProjectOk) {
      EXPECT_EQ(ProjectResultMessage(read.result), "Project File Data Has Been Corrupted!");
      // Besides the general corrupted message, the detail names the image the area would leave.
      EXPECT_NE(read.detail.find("image"), std::string::npos) << read.detail;
    }
  }
  Bytes file = Write();
  // lastFit + 15 rounds down to lastFit and is accepted, while lastFit + 16 was refused above.
  PutU32(file, kMainTagAt + 3, lastFit + 15);  // rounded down to a multiple of 16
  Resum(file);
  EXPECT_EQ(ParseProject(file).content->MainIndex, lastFit);
}

TEST_F(ProjectFileTest, ThroughFiles_WrittenInPlace_OnlyRegularFilesRead) {
  const testing::TempDir dir;
  const auto path = dir.path() / "p.PQX";
  // WriteProject returns an empty string on success and a message on failure, as it does below for
  // a directory that does not exist.
  ASSERT_EQ(WriteProject(path, header, config, images, random), "");
  EXPECT_EQ(ReadProject(path).result, kProjectOk);
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<std::filesystem::path>{path});  // no temporary file stays behind

  EXPECT_NE(WriteProject(dir.path() / "no" / "p.PQX", header, config, images, random), "");
  // A directory, a device that is not a regular file and a missing path each fail at the open,
  // with openError filled in.
  EXPECT_FALSE(ReadProject(dir.path()).openError.empty());
  EXPECT_FALSE(ReadProject("/dev/zero").openError.empty());
  EXPECT_FALSE(ReadProject(dir.path() / "missing.PQX").openError.empty());
}

// The 28 codes name 24 distinct models, because four codes repeat an earlier name: 31 shares 15's
// name, 43 and 59 share 27's, and 45 shares 35's. Every other code from 0 to 255 gets the name
// that code 0 gets.
TEST(ProjectModelTable, TwentyEightCodesNameTwentyFourModels) {
  const std::set<int> codes = {3,  5,  7,  9,  11, 13, 15, 16, 19, 21, 22, 27, 29, 31,
                               32, 35, 37, 39, 43, 45, 48, 51, 53, 54, 57, 59, 61, 80};
  const std::string_view fallback = ProjectModelName(0);
  std::set<std::string_view> names;
  for (int code = 0; code < 256; ++code) {
    const std::string_view name = ProjectModelName(static_cast<std::uint8_t>(code));
    if (!codes.contains(code)) {
      EXPECT_EQ(name, fallback) << code;
      continue;
    }
    EXPECT_NE(name, fallback) << code;
    EXPECT_TRUE(name.size() == 11 || name.size() == 12) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 24u);
  EXPECT_EQ(ProjectModelName(15), ProjectModelName(31));
  EXPECT_EQ(ProjectModelName(27), ProjectModelName(43));
  EXPECT_EQ(ProjectModelName(27), ProjectModelName(59));
  EXPECT_EQ(ProjectModelName(35), ProjectModelName(45));
}

}  // namespace
}  // namespace tamselgp::image
