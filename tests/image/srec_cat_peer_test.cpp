// Our object-file readers and writers against srec_cat (Debian package srecord) as the peer: files
// srec_cat writes must load into the same bytes srec_cat itself converts them to, and files we
// write must convert, through srec_cat, back into the bytes we saved.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "image/hex_reader.h"
#include "image/image_file_service.h"
#include "image/srecord_reader.h"
#include "record_images.h"
#include "support/temp_dir.h"

namespace tamselgp::image {
namespace {

using testing::FileBytes;
using testing::RandomBytes;
using testing::SinkImages;
using testing::ToText;

struct CommandResult {
  // Stays -1 when popen fails or the child did not exit normally.
  int status{-1};
  std::string output;  // stdout and stderr together
};

// The command runs through the shell with 2>&1 appended, so warnings on stderr reach output.
// Output is read in 512-byte pieces until end of file.
CommandResult Run(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = pclose(pipe);
  // pclose gives a wait status; only a normal exit yields a real exit code.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quoted(const std::filesystem::path& path) {
  // Single quotes keep spaces in temporary paths as one shell word.
  return "'" + path.string() + "'";
}

// Upper-case hex with a 0x prefix for srec_cat arguments. It takes 64 bits because a range end can
// be 0x100000000.
std::string Hex(std::uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << value;
  return text.str();
}

// Runs srec_cat with `arguments`; expects it to succeed without a word.
void SrecCat(const std::string& arguments) {
  // ASSERT returns only from this helper; the caller goes on, and the failure is still recorded.
  const CommandResult result = Run("srec_cat " + arguments);
  ASSERT_EQ(result.status, 0) << "srec_cat " << arguments << "\n" << result.output;
  // Any output at all, warnings included, fails the check; this is why the S-record cases request
  // an end record.
  EXPECT_EQ(result.output, "") << "srec_cat " << arguments;
}

struct Chunk {
  std::uint32_t address;
  std::size_t size;
};

enum class Reader { Hex, SRecord };

struct PeerFileCase {
  const char* name;
  // Passed after -o when srec_cat writes the object file.
  std::string writeFormat;  // srec_cat output format and options
  std::string readFormat;   // srec_cat input format of the same file
  Reader reader;
  std::vector<Chunk> chunks;
};

// 512 KiB. The last wide chunk, 16 bytes at 0x7FFF0, ends exactly at the image end.
constexpr std::size_t kPeerImageSize = 0x80000;

// Chunks with holes between them, across 64 KiB boundaries, and up to the last byte of the image;
// the 160 KiB chunk makes the text files longer than the reader's blocks.
const std::vector<Chunk> kWideChunks{{0x0000, 100}, {0x1234, 300},      {0xFFF0, 40}, {0x2FFE7, 0x31},
                                     {0x30100, 1},  {0x40003, 0x28000}, {0x7FFF0, 16}};
// The same below 64 KiB, for the formats without address records.
const std::vector<Chunk> kLowChunks{{0x0000, 100}, {0x1234, 300}, {0x7FF7, 0x1013}, {0xFFF0, 16}};

// The S-record cases ask for an end record: srec_cat warns when it reads an S-record file of its own
// that has none.
TEST(SrecCatPeer, FilesItWritesLoadIntoTheSameBytes) {
  // Each case writes the same kind of chunk layout in a different record format, then checks
  // srec_cat's own binary conversion before checking our reader.
  const std::vector<PeerFileCase> cases{
      {"Intel HEX, type 04, 16-byte records", "-intel -obs 16", "-intel", Reader::Hex, kWideChunks},
      {"Intel HEX, type 04, 32-byte records", "-intel -obs 32", "-intel", Reader::Hex, kWideChunks},
      {"Intel HEX, type 04, 255-byte records", "-intel -obs 255", "-intel", Reader::Hex, kWideChunks},
      {"Intel HEX, type 04, start address record 05", "-intel -obs 20 -execution-start-address 0x1234", "-intel",
       Reader::Hex, kWideChunks},
      {"Intel HEX, type 04, CR LF line ends", "-intel --line-termination=crlf", "-intel", Reader::Hex, kWideChunks},
      {"Intel HEX, type 02 segments", "-intel --address-length=3", "-intel", Reader::Hex, kWideChunks},
      {"Intel HEX, type 02 segments, 64-byte records, start record 03",
       "-intel --address-length=3 -obs 64 -execution-start-address 0x1234", "-intel", Reader::Hex, kWideChunks},
      {"Intel HEX without address records", "-intel --address-length=2", "-intel", Reader::Hex, kLowChunks},
      {"S1 records with S9", "-motorola --address-length=2 -execution-start-address 0", "-motorola", Reader::SRecord,
       kLowChunks},
      {"S1 records, 32-byte records", "-motorola --address-length=2 -obs 32 -execution-start-address 0x1234",
       "-motorola", Reader::SRecord, kLowChunks},
      {"S2 records with S8", "-motorola --address-length=3 -obs 64 -execution-start-address 0x1234", "-motorola",
       Reader::SRecord, kWideChunks},
      {"S3 records with S7", "-motorola --address-length=4 -execution-start-address 0", "-motorola", Reader::SRecord,
       kWideChunks},
      {"S3 records, 250-byte records", "-motorola --address-length=4 -obs 250 -execution-start-address 0x1234",
       "-motorola", Reader::SRecord, kWideChunks},
  };
  // Incremented before each chunk, so no two chunks in any case share a seed.
  std::uint32_t seed = 100;
  for (const PeerFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tamselgp::testing::TempDir dir;
    // Chunks do not overlap, so overlaying them on a blank image gives the bytes every reader must
    // produce.
    std::vector<std::uint8_t> expected(kPeerImageSize, testing::kBlankByte);
    std::uint32_t sum = 0;
    std::string inputs;
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      const std::vector<std::uint8_t> bytes = RandomBytes(c.chunks[i].size, ++seed);
      std::copy(bytes.begin(), bytes.end(), expected.begin() + c.chunks[i].address);
      sum = std::accumulate(bytes.begin(), bytes.end(), sum);
      const auto part = dir.Write("part" + std::to_string(i) + ".bin", ToText(bytes));
      // srec_cat reads each part as raw binary placed at the chunk's address.
      inputs += Quoted(part) + " -binary -offset " + Hex(c.chunks[i].address) + " ";
    }
    const auto file = dir.path() / "object.txt";
    const auto converted = dir.path() / "converted.bin";
    // First run: merge the parts into one object file in the case's format.
    SrecCat(inputs + "-o " + Quoted(file) + " " + c.writeFormat);
    // Second run: convert that file back to binary, filled with 0xFF from 0 to one past the image
    // end, so the result is exactly kPeerImageSize bytes.
    SrecCat(Quoted(file) + " " + c.readFormat + " -fill 0xFF 0 " + Hex(kPeerImageSize) + " -o " + Quoted(converted) +
            " -binary");
    const std::vector<std::uint8_t> peer = FileBytes(converted);
    ASSERT_EQ(peer.size(), kPeerImageSize);
    // Compares srec_cat against itself first, so a mismatch below points at our reader and not at
    // the fixture.
    ASSERT_TRUE(peer == expected) << "srec_cat did not write what this test asked for";

    SinkImages images(kPeerImageSize);
    RecordSink sink = images.Sink(testing::MainArea(0, kPeerImageSize - 1));
    int errors = 0;
    // Each bad line fails the test. From the fifth error on, the handler returns false.
    const LineErrorHandler onError = [&](int line, int code) {
      ADD_FAILURE() << "line " << line << " code " << code;
      return ++errors < 5;
    };
    // An empty ReadFailure means the whole file was read.
    const ReadFailure failure =
        c.reader == Reader::Hex ? ReadHexFile(file, sink, onError) : ReadSRecordFile(file, sink, onError);
    EXPECT_FALSE(failure.has_value()) << *failure;
    // std::mismatch gives the first differing byte, and its offset goes into the failure message.
    const auto firstDifference = std::mismatch(images.main.begin(), images.main.end(), peer.begin());
    EXPECT_TRUE(firstDifference.first == images.main.end())
        << "first difference at " << Hex(static_cast<std::uint64_t>(firstDifference.first - images.main.begin()));
    EXPECT_EQ(sink.sum, sum);
    // Chunks are listed in ascending address order, so the range runs from the first chunk's
    // address to the last byte of the last chunk, e.g. 0x7FFF0 + 16 - 1 = 0x7FFFF for the wide
    // chunks.
    EXPECT_EQ(sink.start, c.chunks.front().address);
    EXPECT_EQ(sink.end, c.chunks.back().address + c.chunks.back().size - 1);
    EXPECT_EQ(sink.dropped, 0U);
  }
}

// One file with records for all three areas of an RH850 chip, each area compared with what srec_cat
// cuts out of the same file.
TEST(SrecCatPeer, Rh850FileFillsAllThreeImages) {
  // start and imageSize give the area's address range; chunk addresses are absolute, with one
  // chunk near the start and one at the end of each area.
  struct Area {
    std::uint32_t start;
    std::size_t imageSize;
    std::vector<Chunk> chunks;
  };
  const Area areas[] = {
      {0x00000000, 0x100000, {{0x100, 0x2345}, {0xFFF00, 0x100}}},
      {0xFF200000, 0x10000, {{0xFF200010, 0x40}, {0xFF20FFC0, 0x40}}},
      {0x01000000, 0x8000, {{0x01000010, 0x100}, {0x01007F00, 0x100}}},
  };
  for (const char* format : {"-intel", "-motorola"}) {
    SCOPED_TRACE(format);
    const tamselgp::testing::TempDir dir;
    std::string inputs;
    // Reset per format so both file formats carry the same data. The seed also makes each part's
    // file name unique.
    std::uint32_t seed = 500;
    for (const Area& area : areas) {
      for (const Chunk& chunk : area.chunks) {
        ++seed;
        const auto part = dir.Write("part" + std::to_string(seed) + ".bin", ToText(RandomBytes(chunk.size, seed)));
        inputs += Quoted(part) + " -binary -offset " + Hex(chunk.address) + " ";
      }
    }
    const auto file = dir.path() / "object.txt";
    // srec_cat warns when it reads an S-record file of its own that has no end record.
    const std::string endRecord = std::string(format) == "-motorola" ? " -execution-start-address 0" : "";
    SrecCat(inputs + "-o " + Quoted(file) + " " + format + endRecord);

    // Image sizes match the RH850 areas, so every chunk fits and nothing is dropped.
    SinkImages images(areas[0].imageSize, areas[1].imageSize, areas[2].imageSize);
    RecordSink sink = images.Sink(testing::Rh850Areas());
    // Any bad line fails the test, and the handler returns false.
    const LineErrorHandler onError = [](int line, int code) {
      ADD_FAILURE() << "line " << line << " code " << code;
      return false;
    };
    const ReadFailure failure =
        std::string(format) == "-intel" ? ReadHexFile(file, sink, onError) : ReadSRecordFile(file, sink, onError);
    EXPECT_FALSE(failure.has_value());
    EXPECT_TRUE(sink.dataMet);
    EXPECT_TRUE(sink.extMet);

    // Same order as areas, so ours[a] pairs with areas[a].
    const std::vector<std::uint8_t>* ours[] = {&images.main, &images.data, &images.ext};
    for (std::size_t a = 0; a < 3; ++a) {
      const auto cut = dir.path() / ("area" + std::to_string(a) + ".bin");
      const std::uint64_t start = areas[a].start;
      // One past the last address, the same half-open form the full-image fill uses.
      const std::uint64_t end = start + areas[a].imageSize;
      SrecCat(Quoted(file) + " " + format + " -crop " + Hex(start) + " " + Hex(end) + " -fill 0xFF " + Hex(start) +
              " " + Hex(end) + (start == 0 ? "" : " -offset -" + Hex(start)) + " -o " + Quoted(cut) + " -binary");
      EXPECT_TRUE(FileBytes(cut) == *ours[a]) << "area " << a;
    }
  }
}

struct WriteCase {
  const char* name;
  // base is the address of buffer[0]; start and end are buffer indexes, with end clamped to the
  // buffer.
  std::size_t bufferSize;
  std::uint32_t base;
  std::uint32_t start;
  std::uint32_t end;
};

// What the text of a written file must look like, read line by line: CR LF line ends, at most 16
// data bytes a record, and for Intel HEX a type 04 record first and whenever the upper address changes,
// no record across a 64 KiB boundary, ":00000001FF" last; for S-records the S0 header "TamselGP", one
// data type chosen by the highest address, and the matching end record with address 0 last.
std::vector<std::string> CrLfLines(const std::string& text) {
  // The text must end with CR LF; a trailing piece without one is reported and dropped.
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t crlf = text.find("\r\n", from);
    if (crlf == std::string::npos) {
      ADD_FAILURE() << "last line without CR LF";
      break;
    }
    lines.push_back(text.substr(from, crlf - from));
    // A bare CR or LF inside a line means a line end other than CR LF.
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << "stray line break";
    from = crlf + 2;
  }
  return lines;
}

// Reads `digits` hex digits at `at`; std::stoul throws on text that is not hex.
unsigned Field(const std::string& line, std::size_t at, std::size_t digits) {
  return static_cast<unsigned>(std::stoul(line.substr(at, digits), nullptr, 16));
}

// Walks every line but the last, tracking next, the address the next data record must start at.
// Example: 0x200 bytes from 0xFFF8 give an 8-byte record up to the boundary, a type 04 record with
// 0001, then 16-byte records, the last holding 0x1F8 - 31 × 16 = 8 bytes.
void ExpectHexLayout(const std::string& text, std::uint64_t firstAddress, std::size_t length) {
  const std::vector<std::string> lines = CrLfLines(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), ":00000001FF");
  // Empty until the first type 04 record; a data record before it fails.
  std::optional<unsigned> upper;
  std::uint64_t next = firstAddress;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    ASSERT_GE(line.size(), 11U) << line;
    const unsigned count = Field(line, 1, 2);
    const unsigned type = Field(line, 7, 2);
    if (type == 4) {
      const unsigned value = Field(line, 9, 4);
      // A type 04 record must change the upper address, not repeat it.
      EXPECT_TRUE(!upper || *upper != value) << "repeated type 04 record, line " << i + 1;
      EXPECT_EQ(value, (next >> 16) & 0xFFFF) << "type 04 not for the next record, line " << i + 1;
      upper = value;
      continue;
    }
    ASSERT_EQ(type, 0U) << line;
    ASSERT_TRUE(upper.has_value()) << "data record before any type 04 record";
    EXPECT_EQ(*upper, (next >> 16) & 0xFFFF) << "upper address changed without a type 04 record, line " << i + 1;
    EXPECT_EQ(Field(line, 3, 4), next & 0xFFFF) << "line " << i + 1;
    EXPECT_GE(count, 1U);
    EXPECT_LE(count, 16U);
    EXPECT_LE((next & 0xFFFF) + count, 0x10000U) << "record across a 64 KiB boundary, line " << i + 1;
    // Full records except where a 64 KiB boundary or the end of the range comes first.
    const std::uint64_t toBoundary = 0x10000 - (next & 0xFFFF);
    const std::uint64_t left = firstAddress + length - next;
    EXPECT_EQ(count, std::min<std::uint64_t>({16, toBoundary, left})) << "line " << i + 1;
    next += count;
  }
  EXPECT_EQ(next, firstAddress + length) << "not every byte written";
}

void ExpectSRecordLayout(const std::string& text, std::uint64_t firstAddress, std::size_t length) {
  const std::vector<std::string> lines = CrLfLines(text);
  ASSERT_GE(lines.size(), 2U);
  // S0: count 0B, address 0000, "TamselGP" in hex, checksum.
  EXPECT_EQ(lines.front().substr(0, 24), "S00B000054616D73656C4750");
  const std::uint64_t highest = firstAddress + length - 1;
  // The type comes from the highest address: 0x17FFFF needs S2 and 0xFF20FFFF needs S3.
  const char type = highest <= 0xFFFF ? '1' : highest <= 0xFFFFFF ? '2' : '3';
  const char endType = type == '1' ? '9' : type == '2' ? '8' : '7';
  // S1, S2 and S3 carry 4, 6 and 8 address digits.
  const std::size_t addressDigits = 2 * static_cast<std::size_t>(type - '0' + 1);
  std::uint64_t next = firstAddress;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    ASSERT_EQ(line.substr(0, 2), std::string("S") + type) << "line " << i + 1;
    const unsigned count = Field(line, 2, 2);
    // The count covers address, data and checksum: an S1 record with 16 data bytes has count 2 +
    // 16 + 1 = 0x13.
    const std::size_t dataBytes = count - addressDigits / 2 - 1;
    // The mask keeps the comparison in 32 bits, as the address field holds at most 8 digits.
    EXPECT_EQ(Field(line, 4, addressDigits), next & 0xFFFFFFFF) << "line " << i + 1;
    EXPECT_EQ(dataBytes, std::min<std::uint64_t>(16, firstAddress + length - next)) << "line " << i + 1;
    next += dataBytes;
  }
  EXPECT_EQ(next, firstAddress + length) << "not every byte written";
  const std::string& last = lines.back();
  EXPECT_EQ(last.substr(0, 2), std::string("S") + endType);
  // The end record's address field sits after "S7", "S8" or "S9" and the two count digits.
  EXPECT_EQ(last.substr(4, addressDigits), std::string(addressDigits, '0'));
}

// For each case, the same range is saved as Intel HEX, S-records and binary. The binary must equal
// the range, each text file must pass the layout checks, and srec_cat must turn each text file
// back into the range.
TEST(SrecCatPeer, FilesWeWriteConvertBackToTheBuffer) {
  const WriteCase cases[] = {
      {"4 KiB at address 0", 0x1000, 0, 0, 0xFFF},
      {"across a 64 KiB boundary", 0x200, 0x0000FFF8, 0, 0x1FF},
      {"across a 64 KiB boundary, odd length", 0x200, 0x0000FFF8, 0, 0x100},
      {"RH850 data area", 0x10000, 0xFF200000, 0, 0xFFFF},
      {"RH850 ext area", 0x8000, 0x01000000, 0, 0x7FFF},
      {"inner range at an odd address", 0x1000, 0x00001000, 5, 1000},
      {"one byte", 0x10, 0x00020000, 3, 3},
      {"last byte below 64 KiB", 0x10, 0x0000FFF0, 0, 0xF},
      {"end past the buffer is clamped", 100, 0x00005000, 0, 0xFFFFFFFF},
      {"1.5 MiB across many boundaries", 0x180000, 0, 0, 0x17FFFF},
      {"up to the last address there is", 0x100, 0xFFFFFF00, 0, 0xFF},
  };
  std::uint32_t seed = 900;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tamselgp::testing::TempDir dir;
    const std::vector<std::uint8_t> buffer = RandomBytes(c.bufferSize, ++seed);
    // Clamps end to the buffer: for a 100-byte buffer and end 0xFFFFFFFF, last is 99 and the range
    // is all 100 bytes.
    const std::uint32_t last = std::min<std::uint32_t>(c.end, static_cast<std::uint32_t>(c.bufferSize - 1));
    const std::span<const std::uint8_t> range = std::span(buffer).subspan(c.start, last - c.start + 1);
    // Widened to 64 bits because the range end can reach 0x100000000, e.g. 0xFFFFFF00 + 0x100.
    const std::uint64_t firstAddress = std::uint64_t{c.base} + c.start;
    // Shifts srec_cat's output so its first byte is the first byte written.
    const std::string toZero = firstAddress == 0 ? "" : " -offset -" + Hex(firstAddress);
    // Fills exactly the written range, so the converted file has range.size() bytes and any
    // missing record shows up as 0xFF.
    const std::string fill = " -fill 0xFF " + Hex(firstAddress) + " " + Hex(firstAddress + range.size());

    const auto hex = dir.path() / "saved.hex";
    const auto mot = dir.path() / "saved.mot";
    const auto bin = dir.path() / "saved.bin";
    ASSERT_TRUE(DoSaveBufferToHexFileRT(hex, buffer, c.base, c.start, c.end));
    ASSERT_TRUE(DoSaveBufferToMotFileRT(mot, buffer, c.base, c.start, c.end));
    // The binary writer takes no base; its file holds only buffer[start..last].
    ASSERT_TRUE(DoSaveBufferToBinFileRT(bin, buffer, c.start, c.end));

    EXPECT_TRUE(FileBytes(bin) == std::vector<std::uint8_t>(range.begin(), range.end()));
    const std::string hexText = ToText(FileBytes(hex));
    const std::string motText = ToText(FileBytes(mot));
    ExpectHexLayout(hexText, firstAddress, range.size());
    ExpectSRecordLayout(motText, firstAddress, range.size());

    // Both formats reuse back.bin, and each conversion overwrites it before it is read.
    for (const auto& [file, format] : {std::pair{hex, "-intel"}, std::pair{mot, "-motorola"}}) {
      SCOPED_TRACE(format);
      const auto back = dir.path() / "back.bin";
      SrecCat(Quoted(file) + " " + format + fill + toZero + " -o " + Quoted(back) + " -binary");
      EXPECT_TRUE(FileBytes(back) == std::vector<std::uint8_t>(range.begin(), range.end()));
    }
  }
}

}  // namespace
}  // namespace tamselgp::image
