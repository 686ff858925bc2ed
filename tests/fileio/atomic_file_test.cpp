// AtomicFile: the target changes only on a complete commit, in one step, and keeps its permissions.
#include "fileio/atomic_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace tamselgp::fileio {
namespace {

namespace fs = std::filesystem;
using testing::FolderEntries;
using testing::ReadFile;

// The two contents differ in both text and length, so reading the target back shows which version
// is on disk and that no mix of the two was left.
constexpr const char* kOld = "old content\n";
constexpr const char* kNew = "new content, longer than the old\n";

#ifndef _WIN32
// Masking st_mode with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
// sticky bits, so a regular file with rw-r--r-- compares equal to 0644. When stat fails, the
// failure is recorded and the zeroed struct gives 0.
mode_t ModeOf(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
  return status.st_mode & 07777;
}
#endif

class AtomicFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(AtomicFileTest, TargetChangesOnlyOnCommit) {
  const fs::path target = dir.Write("image.hex", kOld);
  AtomicFile file(target);
  ASSERT_TRUE(file.IsOpen()) << file.Error();
  ASSERT_TRUE(file.Write(kNew));
  EXPECT_EQ(ReadFile(target), kOld);
  // Between Write and Commit the folder holds exactly the target and one temporary file. After
  // Commit only the target is left, and Error is empty.
  EXPECT_EQ(FolderEntries(dir.path()).size(), 2u) << "the temporary file beside the target";
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFile(target), kNew);
  EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"image.hex"});
  EXPECT_EQ(file.Error(), "");
}

// There are three ways to end without a commit: abandon and then try to commit, drop a written
// file, and drop a file for a target that never existed. Each must leave only the old image.hex,
// with no temporary file and no new.hex.
TEST_F(AtomicFileTest, AbandonedOrDroppedFileLeavesTheTargetAsItWas) {
  const fs::path target = dir.Write("image.hex", kOld);
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.Write(kNew));
    file.Abandon();
    EXPECT_FALSE(file.Commit());
  }
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.Write(kNew));
  }
  {
    AtomicFile file(dir.path() / "new.hex");
    ASSERT_TRUE(file.Write(kNew));
  }
  EXPECT_EQ(ReadFile(target), kOld);
  EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"image.hex"});
}

// mkstemp() would give every new file 0600; a saved image must be as readable as any other new file.
TEST_F(AtomicFileTest, NewFileGetsTheUmaskModeAndAnExistingFileKeepsItsMode) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: umask and mode bits (Windows files take the folder's ACL)";
#else
  // With umask 022, a new file is expected to get 0666 & ~022 = 0644. The existing file is set to
  // 0640, which differs from that result, so finding 0640 afterwards proves its mode was kept, not
  // recomputed. The umask is restored right after the writes, before any check.
  const mode_t saved = ::umask(022);
  EXPECT_TRUE(WriteFileAtomically(dir.path() / "new.bin", kNew));
  const fs::path existing = dir.Write("existing.bin", kOld);
  fs::permissions(existing, fs::perms(0640));
  EXPECT_TRUE(WriteFileAtomically(existing, kNew));
  ::umask(saved);
  EXPECT_EQ(ModeOf(dir.path() / "new.bin"), 0644u);
  EXPECT_EQ(ModeOf(existing), 0640u);
#endif
}

// The file behind a link is replaced; the link stays a link.
TEST_F(AtomicFileTest, LinkTargetWritesTheFileItPointsTo) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a symbolic link needs a privilege on Windows (and Wine makes none)";
#endif
  // The link is relative, so it resolves against the link's own folder. Checking the entries of
  // real afterwards also shows that no temporary file was left beside the actual file.
  fs::create_directory(dir.path() / "real");
  const fs::path real = dir.Write("real/image.mot", kOld);
  fs::create_symlink("real/image.mot", dir.path() / "link.mot");
  ASSERT_TRUE(WriteFileAtomically(dir.path() / "link.mot", kNew));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.mot"));
  EXPECT_EQ(ReadFile(real), kNew);
  EXPECT_EQ(FolderEntries(dir.path() / "real"), std::set<std::string>{"image.mot"});
}

// Renaming over a folder, a pipe or a device would replace it with a plain file; such targets are refused.
TEST_F(AtomicFileTest, TargetThatIsNotARegularFileIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: needs a FIFO (mkfifo)";
#else
  fs::create_directory(dir.path() / "folder");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  // For each target the error must name the file and give the reason. Both the folder and the FIFO
  // must still exist, with no temporary file beside them.
  for (const char* name : {"folder", "pipe"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir.path() / name, kNew, &error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
  EXPECT_TRUE(fs::is_fifo(dir.path() / "pipe"));
  EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"folder", "pipe"}));
#endif
}

TEST_F(AtomicFileTest, MissingFolderFailsWithTheReason) {
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir.path() / "no-such-folder" / "image.bin", kNew, &error));
  EXPECT_NE(error.find("image.bin"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// A write that fails half-way (here: past a file-size limit, in a child process so the limit stays
// there) fails every later write and the commit, and leaves the old file and no temporary file.
TEST_F(AtomicFileTest, FailedWriteFailsTheCommitAndKeepsTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a file-size limit in a forked child (setrlimit, fork) stands in for a full disk";
#else
  const fs::path target = dir.Write("image.bin", kOld);
  // The file-size limit is applied only in the child, so the limit stays there. The child's
  // findings reach the parent only through its exit code, since its expectations are not seen by
  // the parent. _exit runs no destructor, yet the parent still expects no temporary file.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // child.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    AtomicFile file(target);
    const std::string block(3000, 'x');
    // The first 3000-byte block fits under 4096. The running total passes the limit by 6000 bytes
    // at the latest; the loop allows up to ten more writes in case buffering delays the failure.
    const bool first = file.Write(block);
    bool failed = false;
    for (int i = 0; i < 10 && !failed; ++i) failed = !file.Write(block);
    const bool laterFails = !file.Write("y");
    const bool committed = file.Commit();
    const bool reported = file.Error().find("File too large") != std::string::npos;
    ::_exit(first && failed && laterFails && !committed && reported ? 0 : 1);
  }
  int status = 0;
  // The child exits 0 only when all five of its conditions held.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(ReadFile(target), kOld);
  EXPECT_EQ(FolderEntries(dir.path()), std::set<std::string>{"image.bin"});
#endif
}

}  // namespace
}  // namespace tamselgp::fileio
