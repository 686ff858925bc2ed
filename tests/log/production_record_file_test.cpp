// The production record: the line format, checked by Python's json module as the peer, the append, and the
// summary of a record file with its bad lines.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstring>

#include "log/flat_json_object.h"
#include "log/production_record.h"
#include "log/record_summary.h"
#ifndef _WIN32
#include "support/child_process.h"
#include "support/cli_run.h"
#endif
#include "support/log_folder.h"
#include "support/temp_dir.h"

namespace tamselgp::log {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

RecordEntry FailedAuto() {
  RecordEntry entry;
  entry.time = "2026-12-14T01:48:16.123Z";
  entry.unit = 3;
  entry.port = "/dev/pts/5";
  entry.identity = "TamselGP8800 V3.9";
  entry.operation = "auto";
  entry.serialNumber = 0x2A;
  entry.mainSum = 0x1234ABCD;
  entry.mainSumKind = "crc32";
  entry.outcome = "failed";
  entry.error = "命令执行错误!";
  return entry;
}

TEST(ProductionRecordFileTest, OneLineOfJsonWithEveryMember) {
  EXPECT_EQ(RecordLine(FailedAuto()),
            "{\"time\":\"2026-12-14T01:48:16.123Z\",\"unit\":3,\"port\":\"/dev/pts/5\",\"identity\":\"TamselGP8800 "
            "V3.9\",\"operation\":\"auto\",\"serial\":\"0x0000002A\",\"main_sum\":\"0x1234ABCD\",\"main_sum_kind\":"
            "\"crc32\",\"outcome\":\"failed\",\"error\":\"命令执行错误!\"}\n");
  RecordEntry passed = FailedAuto();
  passed.identity.clear();
  passed.serialNumber.reset();
  passed.mainSum.reset();
  passed.outcome = "passed";
  passed.error.clear();
  EXPECT_EQ(RecordLine(passed),
            "{\"time\":\"2026-12-14T01:48:16.123Z\",\"unit\":3,\"port\":\"/dev/pts/5\",\"identity\":null,"
            "\"operation\":\"auto\",\"serial\":null,\"main_sum\":null,\"main_sum_kind\":null,\"outcome\":\"passed\","
            "\"error\":null}\n");
}

TEST(ProductionRecordFileTest, HostileTextsStayOneLineThatJsonReadersDecodeExactly) {
  RecordEntry entry = FailedAuto();
  entry.port = "COM\"3\\\x7F";
  entry.identity = std::string("A\x01\nB\tC\x1F", 8);     // a zero byte too
  entry.error = "芯片\xFF\xED\xA0\x80\xE0\x80\x80 😀 \r";  // a stray byte, a surrogate, an overlong form
  const std::string line = RecordLine(entry);
  ASSERT_EQ(line.find('\n'), line.size() - 1);  // one line whatever the texts hold

  // Python, reading the line as strict UTF-8, gives back the texts with the bad bytes replaced. (Linux
  // only: the Windows build has no python3 to run under Wine; our own reader's check below runs on both.)
#ifndef _WIN32
  const TempDir dir;
  const auto file = dir.Write("line.json", line);
  const testing::CliRun python = testing::RunCommand(
      "python3 -c 'import json,sys; o=json.loads(open(sys.argv[1],encoding=\"utf-8\",errors=\"strict\").read()); "
      "print(json.dumps([o[\"port\"],o[\"identity\"],o[\"error\"],o[\"unit\"],o[\"serial\"]]))' " +
      testing::ShellQuoted(file));
  ASSERT_EQ(python.exitCode, 0) << python.err;
  EXPECT_EQ(python.out,
            "[\"COM\\\"3\\\\\\u007f\", \"A\\u0001\\nB\\tC\\u001f\\u0000\", "
            "\"\\u82af\\u7247\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd \\ud83d\\ude00 \\r\", 3, "
            "\"0x0000002A\"]\n");
#endif

  // Our own reader of the summary agrees.
  const std::optional<JsonObject> parsed = ParseFlatJsonObject(line.substr(0, line.size() - 1));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->at("port").text, "COM\"3\\\x7F");
  EXPECT_EQ(parsed->at("identity").text, entry.identity);
  EXPECT_EQ(parsed->at("identity").type, JsonValue::Type::String);
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  return hex;
}

// Names a port or a unit may bring, as the line holds them and as every JSON reader gives them back. Bytes
// that are not UTF-8 become one U+FFFD for each maximal ill-formed part, as Python decodes them.
TEST(ProductionRecordFileTest, HostileNamesAreWrittenEscapedAndReadBackByPythonAndTheLibrary) {
  const auto replaced = [](int count) {  // U+FFFD, `count` times
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xEF\xBF\xBD";
    return text;
  };
  const struct {
    const char* name;
    std::string bytes;    // the port name
    std::string json;     // as the line holds it, between its quotes
    std::string decoded;  // what a reader gets back
  } cases[] = {
      {"quotes and backslashes", "COM\"3\\x\\\"", "COM\\\"3\\\\x\\\\\\\"", "COM\"3\\x\\\""},
      {"control bytes, DEL and NUL", std::string("\x01\x1F\b\f\n\r\t\x7F\0.", 10),
       "\\u0001\\u001f\\b\\f\\n\\r\\t\\u007f\\u0000.", std::string("\x01\x1F\b\f\n\r\t\x7F\0.", 10)},
      {"U+2028 and U+2029 stay as they are", "a\xE2\x80\xA8 b\xE2\x80\xA9", "a\xE2\x80\xA8 b\xE2\x80\xA9",
       "a\xE2\x80\xA8 b\xE2\x80\xA9"},
      {"Chinese and an emoji", "串口 😀", "串口 😀", "串口 😀"},
      {"stray bytes", "\xFF\xFE\x80", replaced(3), replaced(3)},
      {"an encoded surrogate", "\xED\xA0\x80", replaced(3), replaced(3)},
      {"overlong forms", "\xC0\xAF\xE0\x80\x80", replaced(5), replaced(5)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", replaced(4), replaced(4)},
      {"a character cut short before another",
       "\xE8\x8A"
       "A",
       "\xEF\xBF\xBD"
       "A",
       "\xEF\xBF\xBD"
       "A"},
      {"a character cut short at the end", "芯\xE7\x89", "芯\xEF\xBF\xBD", "芯\xEF\xBF\xBD"},
      // past the library's output buffer of 512 bytes
      {"a long run of bad bytes", std::string(600, '\xFF'), replaced(600), replaced(600)},
  };
  const TempDir dir;
  std::string lines;
  std::string raw;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordEntry entry = FailedAuto();
    entry.port = c.bytes;
    const std::string line = RecordLine(entry);
    EXPECT_NE(line.find(",\"port\":\"" + c.json + "\",\"identity\":"), std::string::npos) << line;
    ASSERT_EQ(line.find('\n'), line.size() - 1);
    const std::optional<JsonObject> parsed = ParseFlatJsonObject(line.substr(0, line.size() - 1));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->at("port").text, c.decoded);
    lines += line;
    raw += Hex(c.bytes) + " " + Hex(c.decoded) + "\n";
  }
  const auto record = dir.Write("record.jsonl", lines);
  const std::optional<RecordSummary> summary = SummarizeRecordFile(record);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->goodLines, std::size(cases));

  // Python reads each line as strict UTF-8 and gets the decoded name, which is also what it makes of the
  // name's bytes with errors replaced. (Linux only: the Windows build has no python3 to run under Wine.)
#ifndef _WIN32
  const testing::CliRun python = testing::RunCommand(
      "python3 -c 'import json,sys\n"
      "lines = open(sys.argv[1], encoding=\"utf-8\", errors=\"strict\", newline=\"\").read().split(\"\\n\")\n"
      "for line, names in zip(lines, open(sys.argv[2]).read().splitlines()):\n"
      "  raw, decoded = names.split(\" \")\n"
      "  port = json.loads(line)[\"port\"].encode(\"utf-8\").hex()\n"
      "  replaced = bytes.fromhex(raw).decode(\"utf-8\", errors=\"replace\").encode(\"utf-8\").hex()\n"
      "  print(\"ok\" if port == decoded == replaced else \"differs: \" + port + \" \" + replaced)' " +
      testing::ShellQuoted(record) + " " + testing::ShellQuoted(dir.Write("names.txt", raw)));
  ASSERT_EQ(python.exitCode, 0) << python.err;
  std::string expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) expected += "ok\n";
  EXPECT_EQ(python.out, expected);
#endif
}

TEST(ProductionRecordFileTest, FlatObjectReaderRefusesWhatIsNotARecordLine) {
  const char* bad[] = {
      "",
      "[1]",
      "{\"a\":{\"b\":1}}",
      "{\"a\":1,\"a\":2}",
      "{\"a\":1} x",
      "{\"a\":\"\\ud800\"}",
      "{\"a\":\"tab\there\"}",
      "{\"a\":01}",
      "{\"a\":\"\\x\"}",
      "{\"a\":1",
      "{\"a\":\"open",
  };
  for (const char* text : bad) EXPECT_FALSE(ParseFlatJsonObject(text)) << text;
  const std::optional<JsonObject> good =
      ParseFlatJsonObject(" {\"n\":-1.5e3 , \"t\":true,\"z\":null,\"s\":\"\\u00e9\"} ");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->at("n").text, "-1.5e3");
  EXPECT_EQ(good->at("t").type, JsonValue::Type::True);
  EXPECT_EQ(good->at("z").type, JsonValue::Type::Null);
  EXPECT_EQ(good->at("s").text, "\xC3\xA9");
}

// What the summary says of a bad line: the reason and the byte where the reader stopped.
TEST(ProductionRecordFileTest, FlatObjectReaderSaysWhyAndWhere) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"garbage", "no object at byte 1"},
      {"  [1]", "no object at byte 3"},
      {"\"a\"", "no object at byte 1"},
      {"{\"a\":{\"b\":1}}", "a nested value at byte 6"},
      {"{\"a\":1,\"b\":[1]}", "a nested value at byte 12"},
      {"{\"a\":1,\"a\":2}", "a member name twice at byte 10"},
      {"{\"a\":1} x", "text after the object at byte 9"},
      {std::string("{\"a\":1}\0x", 9), "text after the object at byte 8"},  // not the end of the text
      {"{\"a\":\"open", "invalid string: missing closing quote at byte 11"},
      {"{\"a\":1", "unexpected end of input; expected '}' at byte 7"},
      {"{\"a\" 1}", "unexpected number literal; expected ':' at byte 6"},
      {"{\"a\":\"\xFF\"}", "invalid string: ill-formed UTF-8 byte at byte 7"},  // the station writes UTF-8 only
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseFlatJsonObject(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ProductionRecordFileTest, IsoTimeInUtcWithMilliseconds) {
  using namespace std::chrono;
  const auto time = sys_days{year{2026} / 12 / 14} + hours{1} + minutes{48} + seconds{16} + milliseconds{7};
  EXPECT_EQ(IsoUtcTime(time), "2026-12-14T01:48:16.007Z");
}

TEST(ProductionRecordFileTest, LinesAreAppendedWholeBesideTheLogs) {
  TAMSELGP_LINUX_ONLY_LOG_FOLDER();
  const TempDir dir;
  const auto path = ProductionRecordPath(dir.path().string() + "/");
  EXPECT_EQ(path, dir.path() / "RuzodiLogS" / "production-record.jsonl");
  RecordEntry second = FailedAuto();
  second.unit = 4;
  ASSERT_TRUE(AppendRecord(path, FailedAuto()));  // the folder is made
  ASSERT_TRUE(AppendRecord(path, second));
  EXPECT_EQ(ReadFile(path), RecordLine(FailedAuto()) + RecordLine(second));
}

TEST(ProductionRecordFileTest, ARecordThatCannotBeWrittenSaysWhyAndNeverWaits) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: needs a FIFO (mkfifo)";
#else
  const TempDir dir;
  std::filesystem::create_directories(dir.path() / "folder");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  dir.Write("file", "");
  const std::filesystem::path paths[] = {dir.path() / "folder", dir.path() / "fifo", dir.path() / "file" / "record"};
  for (const auto& path : paths) {
    std::string error;
    EXPECT_FALSE(AppendRecord(path, FailedAuto(), &error)) << path;
    EXPECT_TRUE(error.starts_with("cannot append to '" + path.string() + "': ")) << error;
  }
#endif
}

// A full disk cut the second run's line short. That line is lost, and only that one: the third run's line
// must not join the cut one, or both would be one bad line.
TEST(ProductionRecordFileTest, AFullDiskLosesOnlyTheLineItCut) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a file-size limit in a forked child (setrlimit, fork) stands in for a full disk";
#else
  const TempDir dir;
  const fs::path path = ProductionRecordPath(dir.path().string() + "/");
  RecordEntry lines[3] = {FailedAuto(), FailedAuto(), FailedAuto()};
  for (int i = 0; i < 3; ++i) lines[i].unit = i + 1;
  ASSERT_TRUE(AppendRecord(path, lines[0]));
  const std::optional<std::string> error =
      testing::RunInChild({.fileSizeLimit = fs::file_size(path) + 40, .asNobody = false}, [&] {
        std::string reason;
        return AppendRecord(path, lines[1], &reason) ? std::string("appended") : reason;
      });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "cannot append to '" + path.string() + "': " + std::strerror(EFBIG));
  ASSERT_TRUE(AppendRecord(path, lines[2]));

  EXPECT_EQ(ReadFile(path), RecordLine(lines[0]) + RecordLine(lines[2]));
  const std::optional<RecordSummary> summary = SummarizeRecordFile(path);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->goodLines, 2u);
  EXPECT_EQ(summary->badLines, 0u);
#endif
}

// The reason is the system's word on the call that failed. In a read-only program folder that is making the
// log folder ("Permission denied"), not opening the record in the folder that is then missing ("No such
// file or directory"). Root passes every permission check, so the appends run as "nobody".
TEST(ProductionRecordFileTest, ARecordInAReadOnlyPlaceSaysTheSystemsReason) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: mode bits and a forked child running as nobody";
#else
  const TempDir dir;
  const fs::path app = dir.path() / "app";
  const fs::path folder = app / "RuzodiLogS";
  const fs::path path = ProductionRecordPath(app.string() + "/");
  const struct {
    const char* name;
    fs::path locked;  // made read-only for the append
    bool makeFolder;
    bool makeRecord;
  } cases[] = {
      {"the program folder, where the log folder is to be made", app, false, false},
      {"the log folder, where the record is to be made", folder, true, false},
      {"the record itself", path, true, true},
  };
  fs::permissions(dir.path(), fs::perms(0755));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(app);
    fs::create_directories(c.makeFolder ? folder : app);
    fs::permissions(app, fs::perms(0777));
    if (c.makeFolder) fs::permissions(folder, fs::perms(0777));
    if (c.makeRecord) {
      ASSERT_TRUE(AppendRecord(path, FailedAuto()));
    }
    fs::permissions(c.locked, fs::perms(c.makeRecord ? 0444 : 0555));
    const std::optional<std::string> error =
        testing::RunInChild({.fileSizeLimit = std::nullopt, .asNobody = true}, [&] {
          std::string reason;
          return AppendRecord(path, FailedAuto(), &reason) ? std::string("appended") : reason;
        });
    fs::permissions(c.locked, fs::perms(0755));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "cannot append to '" + path.string() + "': " + std::strerror(EACCES));
    EXPECT_EQ(fs::exists(folder), c.makeFolder);
    EXPECT_EQ(ReadFile(path), c.makeRecord ? RecordLine(FailedAuto()) : "");
  }
#endif
}

TEST(RecordSummaryTest, CountsEachUnitsOutcomes) {
  const TempDir dir;
  std::string file;
  const std::pair<int, const char*> lines[] = {{1, "passed"},     {1, "passed"}, {3, "failed"},
                                               {10, "timed-out"}, {3, "passed"}, {10, "interrupted"}};
  for (const auto& [unit, outcome] : lines) {
    RecordEntry entry = FailedAuto();
    entry.unit = unit;
    entry.outcome = outcome;
    file += RecordLine(entry);
  }
  const std::optional<RecordSummary> summary = SummarizeRecordFile(dir.Write("r.jsonl", file + "\n"));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->goodLines, 6u);
  EXPECT_EQ(summary->badLines, 0u);
  EXPECT_EQ(summary->counts[0], (std::array<std::size_t, 4>{2, 0, 0, 0}));
  EXPECT_EQ(summary->counts[2], (std::array<std::size_t, 4>{1, 1, 0, 0}));
  EXPECT_EQ(summary->counts[9], (std::array<std::size_t, 4>{0, 0, 1, 1}));
}

TEST(RecordSummaryTest, BadLinesAreCountedAndNamedAndCostBoundedMemory) {
  const TempDir dir;
  const std::string good = RecordLine(FailedAuto());
  const std::string file = good + "garbage\n" + std::string(kMaxRecordLineBytes + 10, 'x') + "\n" +
                           "{\"unit\":11,\"outcome\":\"passed\"}\n" + "{\"unit\":2,\"outcome\":\"lost\"}\n" +
                           "{\"unit\":\"2\",\"outcome\":\"passed\"}\r\n" + "\n" + good + good.substr(0, 40);
  const std::optional<RecordSummary> summary = SummarizeRecordFile(dir.Write("r.jsonl", file));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->goodLines, 2u);
  EXPECT_EQ(summary->badLines, 6u);
  EXPECT_EQ(summary->counts[2][1], 2u);
  ASSERT_EQ(summary->badLineNotes.size(), 6u);
  EXPECT_TRUE(summary->badLineNotes[0].starts_with("line 2: no object")) << summary->badLineNotes[0];
  EXPECT_EQ(summary->badLineNotes[1], "line 3: longer than 16384 bytes");
  EXPECT_EQ(summary->badLineNotes[2], "line 4: unit 11");
  EXPECT_EQ(summary->badLineNotes[3], "line 5: unknown outcome");
  EXPECT_EQ(summary->badLineNotes[4], "line 6: no unit number");
  EXPECT_EQ(summary->badLineNotes[5], "line 9: cut short (no line end)");
}

TEST(RecordSummaryTest, OnlyARegularFileIsRead) {
  const TempDir dir;
  std::string error;
  EXPECT_FALSE(SummarizeRecordFile(dir.path() / "missing", &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(SummarizeRecordFile(dir.path(), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tamselgp::log
