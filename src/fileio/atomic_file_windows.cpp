// AtomicFile on Windows.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "fileio/atomic_file_backend.h"

namespace tamselgp::fileio::atomic_file_backend {
namespace {

constexpr int kRenameAttempts = 10;
constexpr DWORD kRenamePauseMs = 100;

}  // namespace

// "x": the open fails when the file exists. Permissions come from the folder's inherited ACL.
std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& ec) {
  std::FILE* file = ::_wfopen(path.c_str(), L"wbx");
  if (file == nullptr) ec = std::error_code(errno, std::generic_category());
  return file;
}

// A read-only target stays protected: MoveFileExW refuses to replace it.
void TakeOverPermissions(std::FILE*, const std::filesystem::path&) {}

// The C library gives a write that a full disk cut short as "Invalid argument" (under Wine, with no system
// error left to read); a disk with less room than the bytes tried is named as the reason instead.
std::error_code WriteError(const std::filesystem::path& file, std::size_t bytesTried) {
  const int cError = errno;
  const DWORD error = ::GetLastError();
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
    return std::error_code(static_cast<int>(error), std::system_category());
  }
  ULARGE_INTEGER room{};
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(L".");
  if (cError == ENOSPC || (::GetDiskFreeSpaceExW(folder.c_str(), &room, nullptr, nullptr) &&
                           room.QuadPart < std::max<std::size_t>(bytesTried, 1))) {
    return std::error_code(ERROR_DISK_FULL, std::system_category());
  }
  return std::error_code(cError, std::generic_category());
}

std::error_code SyncToDisk(std::FILE* file) {
  return ::_commit(::_fileno(file)) == 0 ? std::error_code{} : std::error_code(errno, std::generic_category());
}

// A target that another program holds open without sharing its deletion (an editor or a spreadsheet showing
// it, a virus scanner or an indexer reading it) cannot be replaced. A scanner lets go within moments, so the
// rename is tried a few times; a program that keeps the file open is then named as the reason.
std::string RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD error = ::GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
    if (!held) return std::error_code(static_cast<int>(error), std::system_category()).message();
    if (attempt == kRenameAttempts) return kHeldOpenReason;
    ::Sleep(kRenamePauseMs);
  }
}

// MOVEFILE_WRITE_THROUGH already waits until the rename is on the disk.
void SyncFolder(const std::filesystem::path&) {}

}  // namespace tamselgp::fileio::atomic_file_backend
