// Files that others hold open or protect while the station writes them: an editor, a spreadsheet or a log
// viewer that has the file open (another process, as in use), and a file its owner marked read-only.
// Linux lets a rename replace a file that is open; Windows does not when the holder does not share the
// file's deletion. A read-only file is kept as it is on both.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "file_holder.h"
#include "fileio/append_file.h"
#include "fileio/atomic_file.h"
#include "fileio/read_only.h"
#include "support/temp_dir.h"

namespace tamselgp::fileio {
namespace {

namespace fs = std::filesystem;
using testing::FileHolder;
using testing::FolderEntries;
using testing::ReadFile;

constexpr const char* kOld = "{\"unit\":1,\"outcome\":\"passed\"}\n";
constexpr const char* kNew = "{\"unit\":2,\"outcome\":\"failed\"}\n";

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Both holders leave out the sharing of deletion, as editors and spreadsheets do: on Windows the file cannot
// be replaced while they hold it, and after a few tries the write says why; the holder's file is as it was.
TEST(HeldFileTest, ReplacingAFileAnotherProgramHoldsOpen) {
  for (const char* mode : {"share-read", "share-read-write"}) {
    SCOPED_TRACE(mode);
    const testing::TempDir dir;
    const fs::path target = dir.Write("ResDW.Txt", kOld);
    FileHolder holder(mode, target);
    ASSERT_TRUE(holder.Held());
    std::string error;
    const bool written = WriteFileAtomically(target, kNew, &error);
    if (kWindows) {
      EXPECT_FALSE(written);
      EXPECT_EQ(error, "cannot write '" + target.string() +
                           "': another program has the file open and does not let it be replaced (close it there and "
                           "try again)");
      EXPECT_EQ(ReadFile(target), kOld);
    } else {
      EXPECT_TRUE(written) << error;
      EXPECT_EQ(ReadFile(target), kNew);
    }
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"ResDW.Txt"}) << "no temporary file is left";
    holder.Release();
    ASSERT_TRUE(WriteFileAtomically(target, kNew, &error)) << "once the file is let go: " << error;
    EXPECT_EQ(ReadFile(target), kNew);
  }
}

// A log viewer following a journal shares writing it: the line goes in on both platforms. A spreadsheet that
// has the journal open does not: Windows refuses the append and says why, the journal as it was.
TEST(HeldFileTest, AppendingToAFileAnotherProgramHoldsOpen) {
  const struct {
    const char* mode;
    bool appendsOnWindows;
  } cases[] = {
      {"share-read-write", true},
      {"share-read", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const testing::TempDir dir;
    const fs::path journal = dir.Write("journal.jsonl", kOld);
    FileHolder holder(c.mode, journal);
    ASSERT_TRUE(holder.Held());
    std::string error;
    const bool appended = AppendWhole(journal, kNew, &error);
    if (!kWindows || c.appendsOnWindows) {
      EXPECT_TRUE(appended) << error;
      EXPECT_EQ(ReadFile(journal), std::string(kOld) + kNew);
    } else {
      EXPECT_FALSE(appended);
      EXPECT_EQ(error, "cannot append to '" + journal.string() +
                           "': another program has the file open and does not let others write it (close it there "
                           "and try again)");
      EXPECT_EQ(ReadFile(journal), kOld);
    }
    holder.Release();
    ASSERT_TRUE(AppendWhole(journal, kNew, &error)) << "once the file is let go: " << error;
    EXPECT_EQ(ReadFile(journal), std::string(kOld) + kNew + (appended ? kNew : ""));
  }
}

// Marked read-only by its owner, a production record or a project is kept as it is on both platforms, even
// where the system would let a rename replace it (Linux) or this user write it (root). A user the system
// itself refuses (not root, on Linux) is told the system's reason.
TEST(ReadOnlyFileTest, IsNeitherReplacedNorAppendedTo) {
  const struct {
    const char* name;
    const char* verb;
    bool (*write)(const fs::path&, std::string*);
  } cases[] = {
      {"replaced", "write",
       [](const fs::path& file, std::string* error) { return WriteFileAtomically(file, kNew, error); }},
      {"appended to", "append to",
       [](const fs::path& file, std::string* error) { return AppendWhole(file, kNew, error); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir dir;
    const fs::path file = dir.Write("Project.pqx", kOld);
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ASSERT_TRUE(IsReadOnly(fs::status(file)));
    std::string error;
    const bool written = c.write(file, &error);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);  // so that the folder can go
    EXPECT_FALSE(written);
    const std::string::size_type end = error.find("': ");
    ASSERT_NE(end, std::string::npos) << error;
    EXPECT_EQ(error.substr(0, end), "cannot " + std::string(c.verb) + " '" + file.string());
    const std::string reason = error.substr(end + 3);
    const std::set<std::string> reasons = {kReadOnlyReason, kWindows ? kReadOnlyReason : std::strerror(EACCES)};
    EXPECT_TRUE(reasons.contains(reason)) << error;
    EXPECT_EQ(ReadFile(file), kOld);
    EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"Project.pqx"}) << "no temporary file is left";
  }
}

}  // namespace
}  // namespace tamselgp::fileio
