// CanCreateFilesIn: the system's own answer, and nothing left behind.
#include "fileio/writable_folder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

#include "support/temp_dir.h"

namespace tamselgp::fileio {
namespace {

namespace fs = std::filesystem;

bool IsEmpty(const fs::path& folder) {
  return fs::directory_iterator(folder) == fs::directory_iterator();
}

TEST(WritableFolderTest, AWritableFolderSaysSoAndKeepsNoProbe) {
  testing::TempDir dir;
  EXPECT_TRUE(CanCreateFilesIn(dir.path()));
  EXPECT_TRUE(CanCreateFilesIn(dir.path()));
  EXPECT_TRUE(IsEmpty(dir.path())) << "the probe is removed";
}

TEST(WritableFolderTest, WhatIsNoWritableFolderIsRefusedAndLeftAlone) {
  testing::TempDir dir;
  const fs::path file = dir.Write("ConfigKvd.ini", "x");
  EXPECT_FALSE(CanCreateFilesIn(dir.path() / "missing"));
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  EXPECT_FALSE(CanCreateFilesIn(file));
  // A folder no one may create files in, the administrator neither.
  EXPECT_FALSE(CanCreateFilesIn("/proc"));
}

TEST(WritableFolderTest, AFolderWithoutWritePermissionIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows: a folder's read-only attribute does not keep files out (its access list does)";
#else
  if (geteuid() == 0) GTEST_SKIP() << "the administrator may write into any folder of this kind";
#endif
  testing::TempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(CanCreateFilesIn(dir.path()));
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_TRUE(IsEmpty(dir.path()));
}

}  // namespace
}  // namespace tamselgp::fileio
