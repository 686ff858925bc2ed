// Names in UTF-8 with characters of several scripts reach the right file on every platform: written in
// one step, appended to, opened for reading and named in messages. On Windows a narrow name is taken in the
// ANSI code page, so each of these steps must cross to the wide API.
#include "fileio/utf8_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "fileio/append_file.h"
#include "fileio/atomic_file.h"
#include "fileio/file_handle.h"
#include "support/temp_dir.h"

namespace tamselgp::fileio {
namespace {

namespace fs = std::filesystem;

// A Chinese project name, a Cyrillic folder, Japanese, Greek and a Latin letter with a diaeresis.
constexpr const char* kNames[] = {"项目_тест.PQX", "Кириллица/固件.fwr", "тест_日本.fwr", "ελληνικά ü.hex"};

std::string ReadThrough(const fs::path& path) {
  const FileHandle file = OpenFile(path, "rb");
  if (!file) return "(not opened)";
  std::string text;
  char buffer[64];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  return text;
}

TEST(Utf8PathTest, EachNameIsWrittenAppendedReadAndListedAsItIsSpelt) {
  const testing::TempDir dir;
  for (const std::string name : kNames) {
    SCOPED_TRACE(name);
    const fs::path path = dir.path() / PathFromUtf8(name);
    fs::create_directories(path.parent_path());
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "first\r\n", &error)) << error;
    ASSERT_TRUE(AppendWhole(path, "second\n", &error)) << error;
    EXPECT_EQ(ReadThrough(path), "first\r\nsecond\n");
    const std::u8string relative = path.lexically_relative(dir.path()).generic_u8string();
    EXPECT_EQ(std::string(relative.begin(), relative.end()), name);
    std::set<std::string> listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path())) {
      listed.insert(Utf8Text(entry.path().filename()));
    }
    EXPECT_TRUE(listed.contains(name.substr(name.rfind('/') + 1))) << "the folder lists it as it is spelt";
  }
}

TEST(Utf8PathTest, AFailureNamesTheFileInUtf8) {
  const testing::TempDir dir;
  dir.Write("plain", "");
  for (const std::string name : kNames) {
    SCOPED_TRACE(name);
    const fs::path path = dir.path() / "plain" / PathFromUtf8(name);  // under a file: cannot be made
    std::string error;
    const std::string fileName = name.substr(name.rfind('/') + 1);
    EXPECT_FALSE(AppendWhole(path, "line\n", &error));
    EXPECT_NE(error.find(fileName), std::string::npos) << error;
    EXPECT_FALSE(WriteFileAtomically(path, "content", &error));
    EXPECT_NE(error.find(fileName), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tamselgp::fileio
