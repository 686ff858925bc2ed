// AppendWhole on Windows.
#include <windows.h>

#include <system_error>

#include "fileio/append_file.h"

namespace tamselgp::fileio {
namespace {

bool Fail(const std::filesystem::path& path, const std::string& reason, std::string* error) {
  if (error != nullptr) *error = "cannot append to '" + path.string() + "': " + reason;
  return false;
}

std::string LastErrorText() {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category()).message();
}

}  // namespace

bool AppendWhole(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the file.
  HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(path, LastErrorText(), error);
  bool done = false;
  std::string reason = "Not a regular file";
  if (::GetFileType(file) == FILE_TYPE_DISK) {
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      reason = LastErrorText();
    } else if (written != bytes.size()) {
      reason = "the disk took only part of it";
    } else if (!::FlushFileBuffers(file)) {
      reason = LastErrorText();
    } else {
      done = true;
    }
  }
  ::CloseHandle(file);
  return done || Fail(path, reason, error);
}

}  // namespace tamselgp::fileio
