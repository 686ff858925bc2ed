// AppendWhole on Windows.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "fileio/append_file.h"
#include "fileio/read_only.h"
#include "fileio/utf8_path.h"

namespace tamselgp::fileio {
namespace {

// The appenders' turn is a lock on one byte far beyond any journal's end. Windows locks are mandatory: a
// lock on the bytes of the file would make a reader (a record summary) fail while a line is appended.
constexpr DWORD kTurnOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kMaxWrite = 1u << 30;
constexpr const char* kHeldOpenReason =
    "another program has the file open and does not let others write it (close it there and try again)";

bool Fail(const std::filesystem::path& path, const std::string& reason, std::string* error) {
  if (error != nullptr) *error = "cannot append to '" + Utf8Text(path) + "': " + reason;
  return false;
}

std::string LastErrorText() {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category()).message();
}

OVERLAPPED At(ULONGLONG offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

/// Writes all the bytes at the file's end; why not, empty when they were written.
std::string WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    OVERLAPPED end = At(~0ULL);  // both offset fields 0xFFFFFFFF: at the end of the file, as an append is
    DWORD written = 0;
    const DWORD size = bytes.size() < kMaxWrite ? static_cast<DWORD>(bytes.size()) : kMaxWrite;
    if (!::WriteFile(file, bytes.data(), size, &written, &end)) return LastErrorText();  // ERROR_DISK_FULL ...
    if (written == 0) return "the disk took no more of it";
    bytes.remove_prefix(written);
  }
  return {};
}

/// Appends in the writer's turn; why not, empty when the bytes are in the file and on the disk.
std::string AppendInTurn(HANDLE file, std::string_view bytes) {
  LARGE_INTEGER before{};
  if (!::GetFileSizeEx(file, &before)) return LastErrorText();
  char last = '\n';
  if (before.QuadPart > 0) {
    OVERLAPPED at = At(static_cast<ULONGLONG>(before.QuadPart - 1));
    DWORD read = 0;
    if (!::ReadFile(file, &last, 1, &read, &at)) return LastErrorText();
    if (read != 1) return "the last byte could not be read";
  }
  std::string ended;
  if (last != '\n') {
    ended = "\n";
    ended += bytes;
    bytes = ended;
  }
  std::string reason = WriteAll(file, bytes);
  if (reason.empty() && !::FlushFileBuffers(file)) reason = LastErrorText();
  if (reason.empty()) return reason;
  // What the disk took of a line that failed is cut off again: the file is as it was.
  if (!::SetFilePointerEx(file, before, nullptr, FILE_BEGIN) || !::SetEndOfFile(file)) {
    reason += "; the part written could not be taken back: " + LastErrorText();
  }
  return reason;
}

/// Waits for the other appenders' turn to end, appends, and ends its own turn. A file system without
/// locks appends all the same.
std::string AppendWhenItsTurn(HANDLE file, std::string_view bytes) {
  OVERLAPPED turn = At(static_cast<ULONGLONG>(kTurnOffsetHigh) << 32);
  const bool locked = ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn) != 0;
  std::string reason = AppendInTurn(file, bytes);
  if (locked) ::UnlockFileEx(file, 0, 1, 0, &turn);
  return reason;
}

}  // namespace

bool AppendWhole(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  // The type is checked before opening, so a device or pipe is never opened (opening one can have effects);
  // a name that cannot be looked at is left to the open, whose reason is then the one given.
  std::error_code statusError;
  const std::filesystem::file_status status = std::filesystem::status(path, statusError);
  if (std::filesystem::is_directory(status)) return Fail(path, std::strerror(EISDIR), error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return Fail(path, "Not a regular file", error);
  }
  // Read and write: the last byte is read and a line that failed is cut off again. Shared with everyone:
  // other writers (the turn makes them wait), readers such as a log viewer following the journal, and a
  // program that renames or deletes it meanwhile (the line then goes with the file). A program that holds
  // the file without sharing its writing (a spreadsheet) refuses the append, and is named as the reason.
  // The type is checked again on what was opened.
  HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD openError = ::GetLastError();
    if (openError == ERROR_SHARING_VIOLATION || openError == ERROR_LOCK_VIOLATION) {
      return Fail(path, kHeldOpenReason, error);
    }
    if (openError == ERROR_ACCESS_DENIED && IsReadOnly(std::filesystem::status(path, statusError))) {
      return Fail(path, kReadOnlyReason, error);
    }
    ::SetLastError(openError);
    return Fail(path, LastErrorText(), error);
  }
  // A user the system lets write a read-only file (Wine run by root) keeps it as it is all the same.
  BY_HANDLE_FILE_INFORMATION info{};
  const std::string reason =
      ::GetFileType(file) != FILE_TYPE_DISK ? std::string("Not a regular file")
      : ::GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
          ? std::string(kReadOnlyReason)
          : AppendWhenItsTurn(file, bytes);
  ::CloseHandle(file);
  return reason.empty() || Fail(path, reason, error);
}

}  // namespace tamselgp::fileio
