// A write or an append that runs out of room on the disk leaves the file as it was, with no temporary file
// beside it, and says why. On Linux a file-size limit in a forked child stands in for a full disk. On
// Windows the room runs out for real: on the small drive T: that scripts/test-windows maps, under Wine, to
// a tiny file system of its own where it may mount one.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "fileio/append_file.h"
#include "fileio/atomic_file.h"
#include "fileio/file_handle.h"
#ifndef _WIN32
#include "support/child_process.h"
#endif
#include "support/temp_dir.h"

namespace tamselgp::fileio {
namespace {

namespace fs = std::filesystem;
using testing::FolderEntries;
using testing::ReadFile;

const std::string kOld = "{\"unit\":1,\"outcome\":\"passed\"}\n";

#ifdef _WIN32
constexpr ULONGLONG kSmallDrive = 16ull << 20;

/// The free bytes of the small drive T:, or nothing when there is no such drive.
std::optional<ULONGLONG> SmallDriveRoom() {
  ULARGE_INTEGER free{};
  ULARGE_INTEGER total{};
  if (!::GetDiskFreeSpaceExW(L"T:\\", &free, &total, nullptr) || total.QuadPart > kSmallDrive) return std::nullopt;
  return free.QuadPart;
}
#endif

TEST(FullDiskTest, AWriteOrAnAppendThatRunsOutOfRoomLeavesTheFileAsItWas) {
  const struct {
    const char* name;
    std::string prefix;  // of the error, before the file's name
    bool (*write)(const fs::path&, const std::string&, std::string*);
  } cases[] = {
      {"write", "cannot write '",
       [](const fs::path& file, const std::string& bytes, std::string* error) {
         return WriteFileAtomically(file, bytes, error);
       }},
      {"append", "cannot append to '",
       [](const fs::path& file, const std::string& bytes, std::string* error) {
         return AppendWhole(file, bytes, error);
       }},
  };
#ifdef _WIN32
  const std::optional<ULONGLONG> room = SmallDriveRoom();
  if (!room) {
    GTEST_SKIP() << "no small drive T: (scripts/test-windows maps one to a tiny file system where it may mount one)";
  }
  const fs::path folder = fs::path(L"T:\\") / ("full-disk-" + std::to_string(::GetCurrentProcessId()));
  fs::create_directories(folder);
  // More than the drive holds, whatever else is on it.
  const std::string bytes(static_cast<std::size_t>(*room) + (1u << 20), 'x');
  const std::set<std::string> reasons = {std::strerror(ENOSPC),
                                         std::error_code(ERROR_DISK_FULL, std::system_category()).message(),
                                         std::error_code(ERROR_HANDLE_DISK_FULL, std::system_category()).message()};
#else
  const testing::TempDir dir;
  const fs::path& folder = dir.path();
  const std::string bytes(64 * 1024, 'x');
  const std::set<std::string> reasons = {std::strerror(EFBIG)};
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / "journal.jsonl";
    fs::remove(file);
    {
      const FileHandle out = OpenFile(file, "wb");
      ASSERT_TRUE(out);
      ASSERT_EQ(std::fwrite(kOld.data(), 1, kOld.size(), out.get()), kOld.size());
    }
    std::string error;
#ifdef _WIN32
    const bool done = c.write(file, bytes, &error);
#else
    const std::optional<std::string> result =
        testing::RunInChild({.fileSizeLimit = kOld.size() + 4096, .asNobody = false}, [&] {
          std::string reason;
          return c.write(file, bytes, &reason) ? std::string() : reason;
        });
    ASSERT_TRUE(result);
    error = *result;
    const bool done = error.empty();
#endif
    EXPECT_FALSE(done);
    const std::string::size_type end = error.find("': ");
    ASSERT_NE(end, std::string::npos) << error;
    EXPECT_EQ(error.substr(0, end), c.prefix + file.string());
    EXPECT_TRUE(reasons.contains(error.substr(end + 3))) << error;
    EXPECT_EQ(ReadFile(file), kOld) << "the file is as it was";
    EXPECT_EQ(FolderEntries(folder), std::set<std::string>{"journal.jsonl"}) << "no temporary file is left";
  }
#ifdef _WIN32
  fs::remove_all(folder);
#endif
}

}  // namespace
}  // namespace tamselgp::fileio
