// Whole object files: end records, line splitting and numbering, error handling, binary files.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "fileio/file_handle.h"
#include "image/binary_reader.h"
#include "image/hex_reader.h"
#include "image/image_file_service.h"
#include "image/object_load.h"
#include "image/record_reader.h"
#include "image/srecord_reader.h"
#include "image/text_lines.h"
#include "record_images.h"
#include "support/temp_dir.h"

namespace tamselgp::image {
namespace {

using testing::MainArea;
using testing::RandomBytes;
using testing::SetBytes;
using testing::SinkImages;
using ErrorList = std::vector<std::pair<int, int>>;

// Tests the Intel HEX and S-record readers, the binary readers and the object-file loader against
// files written to temporary directories. ReadText writes the given text to a file and hands it to
// ReadFile. ReadFile builds a sink over the whole blank 4 KiB main image and an error handler that
// logs each (line, code) pair and answers with `goOn`. It then returns the image, that log, any
// failure text and the sink's byte sum in a FileResult. Most tests run a table of cases through
// this path, each under SCOPED_TRACE so a failing case names itself.
constexpr std::size_t kImageSize = 0x1000;

// Data records that put 11 22 33 44 at 0x10, 0x20 and 0x30.
constexpr const char* kHexAt10 = ":040010001122334442";
constexpr const char* kHexAt20 = ":040020001122334432";
constexpr const char* kHexAt30 = ":040030001122334422";
// The same records as S1 lines, at 0x10 and 0x20; tests that need one at 0x30 write it out
// themselves.
constexpr const char* kSRecAt10 = "S1070010112233443E";
constexpr const char* kSRecAt20 = "S1070020112233442E";

// Chooses between ReadHexFile and ReadSRecordFile in ReadFile.
enum class Format { Hex, SRecord };

// Everything one read left behind. `images` starts blank at kImageSize bytes, so any byte that is
// set came from the file.
struct FileResult {
  SinkImages images{kImageSize};
  // One (line, code) pair per call of the error handler, in call order.
  ErrorList errors;
  // Holds a value only when the file could not be read at all; an Abort from the handler leaves it
  // empty.
  ReadFailure failure;
  std::uint32_t sum{0};

  // Checks the four bytes from `address` against 11 22 33 44. There is no bounds check, so
  // `address + 4` must stay within kImageSize.
  bool Holds(std::uint32_t address) const {
    const std::uint8_t expected[] = {0x11, 0x22, 0x33, 0x44};
    return std::equal(std::begin(expected), std::end(expected), images.main.begin() + address);
  }
};

// Reads `path` into a blank 4 KiB main image, answering every error with `goOn`.
FileResult ReadFile(Format format, const std::filesystem::path& path, bool goOn = true) {
  FileResult result;
  // The sink spans 0 to 0xFFF, the whole image, so no record in these tests falls outside it.
  RecordSink sink = result.images.Sink(MainArea(0, kImageSize - 1));
  // Captures `result` by reference; the read finishes inside this function, so the reference never
  // outlives it.
  const LineErrorHandler onError = [&](int line, int code) {
    result.errors.emplace_back(line, code);
    // False is the operator's Abort: the reader stops at this line.
    return goOn;
  };
  result.failure = format == Format::Hex ? ReadHexFile(path, sink, onError) : ReadSRecordFile(path, sink, onError);
  // The sink is local, so its running sum is copied out before it goes away.
  result.sum = sink.sum;
  return result;
}

// The read completes within this call, while `dir` and the file it holds still exist.
FileResult ReadText(Format format, const std::string& content, bool goOn = true) {
  const tamselgp::testing::TempDir dir;
  return ReadFile(format, dir.Write("object.txt", content), goOn);
}

TEST(RecordFiles, EndRecords) {
  struct Case {
    const char* name;
    Format format;
    std::string content;
    bool laterRecordRead;
  };
  const std::string hexAfter = std::string(kHexAt20) + "\n";
  // Only the exact upper-case Intel HEX end records stop reading, with LF or CR LF after them.
  // Neither S9 nor S7 stops the S-record reader.
  const Case cases[] = {
      {"end record stops reading", Format::Hex, ":00000001FF\n" + hexAfter, false},
      {"end record with CR LF stops reading", Format::Hex, ":00000001FF\r\n" + hexAfter, false},
      {"FFFF end record stops reading", Format::Hex, ":00FFFF0101\n" + hexAfter, false},
      {"lower-case end record is only a count-0 record", Format::Hex, ":00000001ff\n" + hexAfter, true},
      {"end record with a trailing blank is not written exactly so", Format::Hex, ":00000001FF \n" + hexAfter, true},
      {"end record with another address is not a stop", Format::Hex, ":00000101FE\n" + hexAfter, true},
      {"S9 does not stop reading", Format::SRecord, "S9030000FC\n" + std::string(kSRecAt20) + "\n", true},
      {"S7 does not stop reading", Format::SRecord, "S70500000000FA\n" + std::string(kSRecAt20) + "\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileResult result = ReadText(c.format, c.content + "not a record\n");
    EXPECT_FALSE(result.failure.has_value());
    EXPECT_EQ(result.Holds(0x20), c.laterRecordRead);
    // The bad line after the record is reported only when reading went on.
    EXPECT_EQ(result.errors, (c.laterRecordRead ? ErrorList{{3, 1}} : ErrorList{}));
  }
}

TEST(RecordFiles, BadLineIsReportedWithItsLineNumberAndKeepsItsBytes) {
  struct Case {
    const char* name;
    Format format;
    std::string content;
  };
  // Lines 2 to 5 are shorter than three characters: skipped, but counted.
  const Case cases[] = {
      {"Intel HEX, LF", Format::Hex, std::string(kHexAt10) + "\n\n:0\n  \nab\n" + kHexAt20 + "\n:040030001122334423\n"},
      {"Intel HEX, CR LF", Format::Hex,
       std::string(kHexAt10) + "\r\n\r\n:0\r\n  \r\nab\r\n" + kHexAt20 + "\r\n:040030001122334423\r\n"},
      {"S-records", Format::SRecord,
       std::string(kSRecAt10) + "\n\nS1\n  \nab\n" + kSRecAt20 + "\nS1070030112233441F\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileResult result = ReadText(c.format, c.content);
    EXPECT_FALSE(result.failure.has_value());
    EXPECT_EQ(result.errors, (ErrorList{{7, 4}}));
    EXPECT_TRUE(result.Holds(0x10));
    EXPECT_TRUE(result.Holds(0x20));
    EXPECT_TRUE(result.Holds(0x30));
    // The bad line's bytes count too: 3 × 0xAA = 0x1FE.
    EXPECT_EQ(result.sum, 3U * (0x11 + 0x22 + 0x33 + 0x44));
  }
}

TEST(RecordFiles, AbortStopsReadingAndKeepsWhatWasStored) {
  struct Case {
    const char* name;
    Format format;
    std::string content;
  };
  const Case cases[] = {
      {"Intel HEX", Format::Hex, std::string(kHexAt10) + "\nno colon\n" + kHexAt20 + "\n:0100000600F9\n"},
      {"S-records", Format::SRecord, std::string(kSRecAt10) + "\nno S\n" + kSRecAt20 + "\nS4030000FC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileResult aborted = ReadText(c.format, c.content, false);
    EXPECT_EQ(aborted.errors, (ErrorList{{2, 1}}));
    EXPECT_TRUE(aborted.Holds(0x10));
    EXPECT_EQ(SetBytes(aborted.images.main), 4U);
    // Abort is not a failure: failure stays empty.
    EXPECT_FALSE(aborted.failure.has_value());

    const FileResult continued = ReadText(c.format, c.content, true);
    EXPECT_EQ(continued.errors, (ErrorList{{2, 1}, {4, c.format == Format::Hex ? 5 : 2}}));
    EXPECT_TRUE(continued.Holds(0x10));
    EXPECT_TRUE(continued.Holds(0x20));
  }
}

TEST(RecordFiles, LineEnds) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::uint32_t> recordsRead;  // addresses of the records that reached the image
    ErrorList errors;
  };
  const std::string at10 = kHexAt10;
  const std::string at20 = kHexAt20;
  const std::string at30 = kHexAt30;
  // Record type 6 is not accepted; it marks a line number the error log can check.
  const std::string type6 = ":0100000600F9";  // refused with code 5
  const Case cases[] = {
      {"no line end after the last line", at10 + "\n" + at20, {0x10, 0x20}, {}},
      {"CR LF is one line end, LF CR two", at10 + "\r\n" + at20 + "\n\r" + type6 + "\n", {0x10, 0x20}, {{4, 5}}},
      {"CR CR LF is two line ends", at10 + "\r\r\n" + type6 + "\n", {0x10}, {{3, 5}}},
      {"a CR inside a record cuts it", ":04001000\r1122334442\n" + at20 + "\n", {0x20}, {{1, 4}, {2, 1}}},
      {"0x1A ends the file", at10 + "\n\x1A" + at20 + "\n", {0x10}, {}},
      {"0x1A right after a record", at10 + "\x1A\n" + at20 + "\n", {0x10}, {}},
      {"0x1A right after a CR", at10 + "\r\x1A\n" + at20 + "\n", {0x10}, {}},
      {"0x1A inside a record cuts it short",
       ":04001000112233\x1A"
       "4442\n" +
           at20 + "\n",
       {},
       {{1, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileResult result = ReadText(Format::Hex, c.content);
    EXPECT_EQ(result.errors, c.errors);
    for (const std::uint32_t address : c.recordsRead) EXPECT_TRUE(result.Holds(address)) << address;
    // The set-byte count must be exactly four per record read, which proves no other bytes were
    // written.
    EXPECT_EQ(SetBytes(result.images.main), 4 * c.recordsRead.size());
  }
}

// Files written with LF (Unix), CR LF (DOS) and CR alone (classic Mac) read alike, line numbers
// included: the bad line is the sixth in each.
TEST(RecordFiles, EveryLineEndStyleReadsTheWholeFile) {
  const std::vector<std::string> hexLines{kHexAt10, "", kHexAt20, "x", kHexAt30, ":0100000600F9", ":00000001FF"};
  const std::vector<std::string> srecLines{kSRecAt10, "", kSRecAt20, "x", "S1070030112233441E", "S4030000FC"};
  // Three line ends for each of two formats gives six reads of the same content.
  for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
    for (const Format format : {Format::Hex, Format::SRecord}) {
      SCOPED_TRACE(::testing::PrintToString(std::string(lineEnd)) +
                   (format == Format::Hex ? " Intel HEX" : " S-records"));
      std::string content;
      for (const std::string& line : format == Format::Hex ? hexLines : srecLines) content += line + lineEnd;
      const FileResult result = ReadText(format, content);
      EXPECT_TRUE(result.Holds(0x10));
      EXPECT_TRUE(result.Holds(0x20));
      EXPECT_TRUE(result.Holds(0x30));
      EXPECT_EQ(result.errors, (ErrorList{{6, format == Format::Hex ? 5 : 2}}));
    }
  }
}

// The reader takes the file in large blocks; a line, and its CR LF, may be split anywhere by a block
// edge. The file below puts the 256 KiB mark at every character of a record and its line end, with
// filler lines (ignored count-0 records) before it and a bad line after it to check the line count.
TEST(RecordFiles, LinesAcrossReadBlocks) {
  // Lower-case "ff" makes it a plain count-0 record, not an end record, so reading goes on.
  const std::string filler = ":00000001ff\n";  // 12 characters, accepted and ignored
  // 1 << 18 = 262144 bytes, the 256 KiB block edge.
  constexpr std::size_t kMark = std::size_t{1} << 18;
  for (const char* lineEnd : {"\r\n", "\r", "\n"}) {
    const std::string record = kHexAt10 + std::string(lineEnd);
    // `cut` runs one past record.size(), so the mark lands on each character of the record, on
    // each line-end character, right after the line end, and one character into the next line.
    for (std::size_t cut = 0; cut <= record.size() + 1; ++cut) {
      SCOPED_TRACE(::testing::PrintToString(std::string(lineEnd)) + " cut at record character " + std::to_string(cut));
      // Filler up to kMark - cut, padded by one blank line of the missing length (skipped, counted).
      const std::size_t before = kMark - cut;
      // Keeps at least 4 characters for the pad line. For example, with cut 0: before = 262144,
      // fillers = 262140 / 12 = 21845, content = 262140 characters, pad = 4.
      const std::size_t fillers = (before - 4) / filler.size();
      std::string content;
      for (std::size_t i = 0; i < fillers; ++i) content += filler;
      const std::size_t pad = before - content.size();  // 4 .. 15 characters: a padded count-0 record
      // ":00", pad − 4 spaces and LF make exactly `pad` characters, so the record starts at kMark
      // − cut.
      content += ":00" + std::string(pad - 4, ' ') + "\n";
      ASSERT_EQ(content.size() + cut, kMark);
      content += record + ":0100000600F9" + lineEnd + kHexAt20 + lineEnd;
      const int recordLine = static_cast<int>(fillers) + 2;

      const FileResult result = ReadText(Format::Hex, content);
      EXPECT_TRUE(result.Holds(0x10));
      EXPECT_TRUE(result.Holds(0x20));
      EXPECT_EQ(result.errors, (ErrorList{{recordLine + 1, 5}}));
    }
  }
}

// No record is longer than about 520 characters; a line past 1024 is refused as malformed (code 4)
// with its own line number, stores nothing, and is not kept in memory.
TEST(RecordFiles, OverLongLinesAreBadLines) {
  constexpr std::size_t kLimit = 1024;
  // `length` must be at least the record's length, or the size_t subtraction wraps.
  auto padded = [](const std::string& record, std::size_t length) {
    return record + std::string(length - record.size(), ' ');
  };
  struct Case {
    const char* name;
    Format format;
    std::string content;
    std::vector<std::uint32_t> recordsRead;
    ErrorList errors;
  };
  const std::string at10 = kHexAt10;
  const std::string at20 = kHexAt20;
  const std::string type6 = ":0100000600F9";
  // Trailing spaces pad a record to an exact length. 1024 characters pass, 1025 are refused with
  // code 4, and the bytes of a refused line are not stored.
  const Case cases[] = {
      {"a record padded to the limit is read",
       Format::Hex,
       padded(at10, kLimit) + "\n" + at20 + "\n",
       {0x10, 0x20},
       {}},
      {"one character more is refused", Format::Hex, padded(at10, kLimit + 1) + "\n" + at20 + "\n", {0x20}, {{1, 4}}},
      {"a count-0 record with a long tail",
       Format::Hex,
       at10 + "\n:00" + std::string(5000, '0') + "\r\n" + at20 + "\r\n" + type6 + "\r\n",
       {0x10, 0x20},
       {{2, 4}, {4, 5}}},
      {"a line across read blocks, CR ended",
       Format::Hex,
       at10 + "\r" + std::string(300000, 'A') + "\r" + at20 + "\r" + type6 + "\r",
       {0x10, 0x20},
       {{2, 4}, {4, 5}}},
      {"NUL bytes to the end of the file", Format::Hex, at10 + "\n" + std::string(3 << 20, '\0'), {0x10}, {{2, 4}}},
      {"S-records",
       Format::SRecord,
       std::string(kSRecAt10) + "\n" + padded(kSRecAt20, 2000) + "\nS4030000FC\n",
       {0x10},
       {{2, 4}, {3, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileResult result = ReadText(c.format, c.content);
    EXPECT_FALSE(result.failure.has_value());
    EXPECT_EQ(result.errors, c.errors);
    for (const std::uint32_t address : c.recordsRead) EXPECT_TRUE(result.Holds(address)) << address;
    // Four set bytes per record read shows the refused lines stored nothing.
    EXPECT_EQ(SetBytes(result.images.main), 4 * c.recordsRead.size());
  }
}

// An endless line (here /dev/zero as a stream) is reported as soon as it passes the limit, so the
// operator's Abort ends reading; before, the line was collected until memory ran out.
TEST(RecordFiles, AnEndlessLineIsReportedWithoutBeingCollected) {
  // Each character read from /dev/zero is NUL, and no line end ever arrives.
  const fileio::FileHandle zero = fileio::OpenFile("/dev/zero", "rb");
  if (!zero) GTEST_SKIP() << "no /dev/zero";
  std::vector<TextLine> lines;
  // The callback must be called with the line flagged tooLong even though it never ends; returning
  // false stops ReadTextLines there.
  EXPECT_TRUE(ReadTextLines(zero.get(), [&](const TextLine& line) {
    lines.push_back(line);
    return false;  // Abort
  }));
  // Exactly one line: after the Abort nothing more is delivered.
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_TRUE(lines[0].tooLong);
}

// A missing file yields failure text naming both the path and the system's ENOENT message. No line
// errors are reported and nothing is stored.
TEST(RecordFiles, FileThatCannotBeOpened) {
  const tamselgp::testing::TempDir dir;
  const auto missing = dir.path() / "missing.hex";
  for (const Format format : {Format::Hex, Format::SRecord}) {
    const FileResult result = ReadFile(format, missing);
    ASSERT_TRUE(result.failure.has_value());
    EXPECT_NE(result.failure->find(missing.string()), std::string::npos) << *result.failure;
    EXPECT_NE(result.failure->find(std::strerror(ENOENT)), std::string::npos) << *result.failure;
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(SetBytes(result.images.main), 0U);
  }
}

// Only regular files are read: a directory, a device behind a link, and a FIFO with no writer are
// refused at once, as a file that cannot be opened is, and none of them is waited on.
TEST(SpecialFiles, AreRefusedByEveryReader) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: needs a FIFO (mkfifo) and /dev/zero";
#else
  const tamselgp::testing::TempDir dir;
  // The directory carries a .hex name, so the refusal cannot come from the extension.
  std::filesystem::create_directory(dir.path() / "folder.hex");
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.hex");
  // Opening a FIFO for reading with no writer blocks on POSIX. Refusing it before opening is what
  // keeps this test from hanging.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.hex").c_str(), 0600), 0) << std::strerror(errno);
  const std::pair<const char*, const char*> cases[] = {
      {"folder.hex", "Is a directory"}, {"zero.hex", "Not a regular file"}, {"fifo.hex", "Not a regular file"}};
  // Each special file is tried with both record readers, ReadBinaryFile and DoOpenBinFileQuoRT.
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = dir.path() / name;
    for (const Format format : {Format::Hex, Format::SRecord}) {
      const FileResult result = ReadFile(format, path);
      // The exact text: quoted path, a full stop, then the reason.
      EXPECT_EQ(result.failure, "Cannot open file \"" + path.string() + "\". " + reason);
      EXPECT_TRUE(result.errors.empty());
      EXPECT_EQ(SetBytes(result.images.main), 0U);
    }

    SinkImages images(0x1000);
    RecordSink sink = images.Sink(MainArea(0, 0xFFF));
    // 0xFFFFFFFF is the end value ReadBinaryFile also gives for an empty file; here the sum and
    // image stay untouched.
    EXPECT_EQ(ReadBinaryFile(path, 0, sink), 0xFFFFFFFFU);
    EXPECT_EQ(sink.sum, 0U);
    EXPECT_EQ(SetBytes(images.main), 0U);

    std::vector<std::uint8_t> buffer(16, testing::kBlankByte);
    // 0xDEAD only proves that the refusal writes 0 to `size`.
    std::uint32_t size = 0xDEAD;
    EXPECT_FALSE(DoOpenBinFileQuoRT(path, buffer, size));
    EXPECT_EQ(size, 0U);
    EXPECT_EQ(SetBytes(buffer), 0U);
  }
#endif
}

TEST(RecordFiles, LineErrorText) {
  EXPECT_EQ(LineErrorText(7, 4), "Line 7 Data Error : 4.");
  EXPECT_EQ(LineErrorText(12345, 1), "Line 12345 Data Error : 1.");
}

// ReadBinaryFile reads at most 1 MiB from the file's start. It stores bytes from `position` on,
// and returns the last file offset read as `end`, so 0 − 1 wraps to 0xFFFFFFFF for an empty file.
// A byte that falls past the image is not stored but still summed and counted as dropped. For
// example, 64 bytes at 0xFFF0 in a 0x10000 image: 16 stored, 48 dropped, all 64 summed.
TEST(BinaryFiles, ReadIntoTheMainTarget) {
  struct Case {
    const char* name;
    std::size_t fileSize;
    std::size_t position;
    std::size_t imageSize;
    std::uint32_t end;       // end out
    std::size_t stored;      // bytes of the file that reach the image, from its start
    std::size_t sumOfBytes;  // leading file bytes that go into the sum
  };
  const Case cases[] = {
      {"3 MiB file gives its first MiB", 3 * 0x100000, 0, 0x400000, 0xFFFFF, 0x100000, 0x100000},
      {"one byte past the limit", 0x100001, 0, 0x400000, 0xFFFFF, 0x100000, 0x100000},
      {"exactly 1 MiB", 0x100000, 0, 0x400000, 0xFFFFF, 0x100000, 0x100000},
      {"small file at an offset", 1000, 0x100, 0x1000, 999, 1000, 1000},
      {"chunk size plus one", 1025, 0, 0x1000, 1024, 1025, 1025},
      {"near the image end: the rest is dropped but summed", 64, 0xFFF0, 0x10000, 63, 16, 64},
      {"position past the image: nothing stored", 64, 0x20000, 0x10000, 63, 0, 64},
      {"empty file", 0, 0, 0x1000, 0xFFFFFFFF, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tamselgp::testing::TempDir dir;
    // The seed is the file size, so each case gets different data.
    const std::vector<std::uint8_t> bytes = RandomBytes(c.fileSize, static_cast<std::uint32_t>(c.fileSize));
    const auto path = dir.Write("image.bin", testing::ToText(bytes));
    SinkImages images(c.imageSize);
    RecordSink sink = images.Sink(MainArea(0, static_cast<std::uint32_t>(c.imageSize - 1)));

    EXPECT_EQ(ReadBinaryFile(path, c.position, sink), c.end);

    std::vector<std::uint8_t> expected(c.imageSize, testing::kBlankByte);
    // Expected image: blank except for the first `stored` file bytes at `position`.
    if (c.stored > 0) std::copy_n(bytes.begin(), c.stored, expected.begin() + static_cast<std::ptrdiff_t>(c.position));
    EXPECT_TRUE(images.main == expected);
    EXPECT_EQ(sink.sum, std::accumulate(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.sumOfBytes),
                                        std::uint32_t{0}));
    // Dropped bytes are exactly the summed ones that did not fit.
    EXPECT_EQ(sink.dropped, c.sumOfBytes - c.stored);
  }
}

TEST(BinaryFiles, MissingFileStoresAndAddsNothing) {
  const tamselgp::testing::TempDir dir;
  SinkImages images(0x1000);
  RecordSink sink = images.Sink(MainArea(0, 0xFFF));
  // Preset so the check shows a missing file adds nothing to a sum carried in.
  sink.sum = 1234;  // a sum carried from earlier files stays as it is
  EXPECT_EQ(ReadBinaryFile(dir.path() / "missing.bin", 0, sink), 0xFFFFFFFFU);
  EXPECT_EQ(sink.sum, 1234U);
  EXPECT_EQ(SetBytes(images.main), 0U);
}

// DoOpenBinFileQuoRT places min(file size, buffer size) bytes at the buffer's start and sets
// `size` to that count. It returns true even for an empty file, and false with `size` 0 only when
// the file cannot be read.
TEST(BinaryFiles, OpenIntoBuffer) {
  struct Case {
    const char* name;
    std::size_t fileSize;
    std::size_t bufferSize;
    std::uint32_t placed;
  };
  const Case cases[] = {
      {"file smaller than the buffer", 100, 256, 100},
      {"file larger than the buffer", 1000, 256, 256},
      {"empty file", 0, 256, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tamselgp::testing::TempDir dir;
    const std::vector<std::uint8_t> bytes = RandomBytes(c.fileSize, 77);
    const auto path = dir.Write("firmware.bin", testing::ToText(bytes));
    std::vector<std::uint8_t> buffer(c.bufferSize, testing::kBlankByte);
    std::uint32_t size = 0xDEAD;
    EXPECT_TRUE(DoOpenBinFileQuoRT(path, buffer, size));
    EXPECT_EQ(size, c.placed);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + c.placed, bytes.begin()));
    // The buffer past the placed bytes must still be blank.
    EXPECT_EQ(SetBytes(std::span(buffer).subspan(c.placed)), 0U);
  }
  const tamselgp::testing::TempDir dir;
  std::vector<std::uint8_t> buffer(16, testing::kBlankByte);
  std::uint32_t size = 0xDEAD;
  EXPECT_FALSE(DoOpenBinFileQuoRT(dir.path() / "missing.bin", buffer, size));
  EXPECT_EQ(size, 0U);
  EXPECT_EQ(SetBytes(buffer), 0U);
}

// LoadObjectFile is expected to take the format from each file's extension, case aside. The same
// `hex` text is read as a.hex and as b.HEX, and the missing .mot file is still reported as
// S-records. The report gives the first and last address written, the byte sum, the bad lines,
// whether the handler aborted, any failure, and dropped bytes.
TEST(ObjectLoad, TheReportSaysWhatTheFileHeldAndWhereItWent) {
  const tamselgp::testing::TempDir dir;
  const ImageAreas areas{.main = {0, 0xFFFF, true}, .data = {0xFF200000, 0xFF207FFF, true}, .ext = {}};
  const std::string hex = std::string(kHexAt10) + "\nXYZ\n" + kHexAt30 + "\n:00000001FF\n";
  // One byte the load must have left so.
  struct Probe {
    ImageKind image;
    std::size_t index;
    std::uint8_t value;
  };
  struct Case {
    const char* name;
    std::filesystem::path file;
    LoadTarget target;
    bool answerAbort;
    ObjectLoadReport expected;  // the failure compared only as present or not
    Probe probe;
  };
  const Case cases[] = {
      {"a bad line read past",
       dir.Write("a.hex", hex),
       {},
       false,
       {.format = ObjectFormat::IntelHex,
        .firstAddress = 0x10,
        .lastAddress = 0x33,
        .fileSum = 2 * 0xAA,
        .badLines = {{2, kRecordBadStart}}},
       {ImageKind::Main, 0x30, 0x11}},
      {"aborted at the bad line",
       dir.Write("b.HEX", hex),
       {},
       true,
       {.format = ObjectFormat::IntelHex,
        .firstAddress = 0x10,
        .lastAddress = 0x13,
        .fileSum = 0xAA,
        .badLines = {{2, kRecordBadStart}},
        .aborted = true},
       {ImageKind::Main, 0x30, kBlank}},
      {"a binary file at its index",
       dir.Write("c.bin", "\x01\x02\x03"),
       {ImageKind::Main, 0, 0x20},
       false,
       {.format = ObjectFormat::Binary, .firstAddress = 0, .lastAddress = 2, .fileSum = 6},
       {ImageKind::Main, 0x22, 0x03}},
      {"a record file that is missing",
       dir.path() / "gone.mot",
       {},
       false,
       {.format = ObjectFormat::SRecord, .firstAddress = 0xFFFFFFFF, .lastAddress = 0, .failure = "missing"},
       {ImageKind::Main, 0, kBlank}},
      // A data load: the main area's records go to the data image too, far past its end from the data base.
      {"a data load",
       dir.Write("d.s37", "S306FF200004AB2B\nS1040010CD1E\n"),
       {ImageKind::Data, 0xFF200000, 0},
       false,
       {.format = ObjectFormat::SRecord,
        .firstAddress = 0x10,
        .lastAddress = 0xFF200004,
        .fileSum = 0xAB + 0xCD,
        .dataMet = true,
        .dropped = 1},
       {ImageKind::Data, 4, 0xAB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryImages images;
    int asked = 0;
    const ObjectLoadReport report =
        LoadObjectFile(c.file.string(), images, areas, c.target, [&](int, int) { return ++asked, !c.answerAbort; });
    const ObjectLoadReport& expected = c.expected;
    EXPECT_EQ(report.format, expected.format);
    EXPECT_EQ(report.firstAddress, expected.firstAddress);
    EXPECT_EQ(report.lastAddress, expected.lastAddress);
    EXPECT_EQ(report.fileSum, expected.fileSum);
    EXPECT_EQ(report.badLines, expected.badLines);
    EXPECT_EQ(asked, static_cast<int>(expected.badLines.size()));
    EXPECT_EQ(report.aborted, expected.aborted);
    EXPECT_EQ(report.failure.has_value(), expected.failure.has_value());
    EXPECT_EQ(report.dataMet, expected.dataMet);
    EXPECT_FALSE(report.extMet);
    EXPECT_EQ(report.dropped, expected.dropped);
    // Picks which image the probe reads from.
    const ImageBytes& image = c.probe.image == ImageKind::Data ? images.DataFlashImage : images.MainFlashImage;
    EXPECT_EQ(image[c.probe.index], c.probe.value);
  }
}

TEST(ObjectLoad, WithoutAHandlerReadingGoesOnPastEveryBadLine) {
  const tamselgp::testing::TempDir dir;
  MemoryImages images;
  // An empty handler never aborts. The S4 line (bad type) and the S1 line at 0x20 (checksum one
  // off) are both logged, and the record at 0x30 after them is still stored.
  const ObjectLoadReport report = LoadObjectFile(
      dir.Write("e.mot", std::string(kSRecAt10) + "\nS4030000FC\nS1070020112233442F\nS1070030112233441E\n").string(),
      images, {.main = {0, 0xFFFF, true}, .data = {}, .ext = {}}, {});
  EXPECT_EQ(report.badLines, (std::vector<BadLine>{{2, kRecordBadType}, {3, kRecordBadChecksum}}));
  EXPECT_FALSE(report.aborted);
  EXPECT_EQ(images.MainFlashImage[0x30], 0x11);
}

}  // namespace
}  // namespace tamselgp::image
