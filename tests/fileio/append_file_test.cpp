// AppendWhole: a journal grows by whole lines only. An append a full disk cuts short is taken back, and a
// line that a crash left without its end never swallows the next one.
#include "fileio/append_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include "support/child_process.h"
#endif
#include "support/temp_dir.h"

namespace tamselgp::fileio {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

constexpr const char* kOldLines = "{\"unit\":1,\"outcome\":\"passed\"}\n";
const std::string kLine = "{\"unit\":2,\"outcome\":\"failed\",\"error\":\"" + std::string(200, 'e') + "\"}\n";

class AppendFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

// The limit lets the disk take the first 10 bytes of the line and no more, as a full disk does.
TEST_F(AppendFileTest, AnAppendCutShortByAFullDiskIsTakenBackAndSaysWhy) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a file-size limit in a forked child (setrlimit, fork) stands in for a full disk";
#else
  const fs::path journal = dir.Write("journal.jsonl", kOldLines);
  const std::optional<std::string> error =
      testing::RunInChild({.fileSizeLimit = fs::file_size(journal) + 10, .asNobody = false}, [&] {
        std::string reason;
        return AppendWhole(journal, kLine, &reason) ? std::string("appended") : reason;
      });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "cannot append to '" + journal.string() + "': " + std::strerror(EFBIG));
  EXPECT_EQ(ReadFile(journal), kOldLines) << "the file is as it was";

  ASSERT_TRUE(AppendWhole(journal, kLine));  // with room again, the next line is whole and alone
  EXPECT_EQ(ReadFile(journal), kOldLines + kLine);
#endif
}

TEST_F(AppendFileTest, EachAppendBeginsALineOfItsOwn) {
  const struct {
    const char* name;
    const char* before;  // nullptr: no file yet
    std::string after;
  } cases[] = {
      {"a new file", nullptr, kLine},
      {"an empty file", "", kLine},
      {"whole lines", kOldLines, kOldLines + kLine},
      {"a line a crash cut short", "{\"unit\":1,\"outc", "{\"unit\":1,\"outc\n" + kLine},
      {"a last line ended by CR LF", "x\r\n", "x\r\n" + kLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path journal = dir.path() / "journal.jsonl";
    fs::remove(journal);
    if (c.before != nullptr) dir.Write("journal.jsonl", c.before);
    std::string error;
    ASSERT_TRUE(AppendWhole(journal, kLine, &error)) << error;
    EXPECT_EQ(ReadFile(journal), c.after);
  }
}

}  // namespace
}  // namespace tamselgp::fileio
