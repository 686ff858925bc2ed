// AtomicFile on Windows.
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "fileio/atomic_file_backend.h"

namespace tamselgp::fileio::atomic_file_backend {

// "x": the open fails when the file exists. Permissions come from the folder's inherited ACL.
std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& ec) {
  std::FILE* file = ::_wfopen(path.c_str(), L"wbx");
  if (file == nullptr) ec = std::error_code(errno, std::generic_category());
  return file;
}

// A read-only target stays protected: MoveFileExW refuses to replace it.
void TakeOverPermissions(std::FILE*, const std::filesystem::path&) {}

std::error_code SyncToDisk(std::FILE* file) {
  return ::_commit(::_fileno(file)) == 0 ? std::error_code{} : std::error_code(errno, std::generic_category());
}

std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

// MOVEFILE_WRITE_THROUGH already waits until the rename is on the disk.
void SyncFolder(const std::filesystem::path&) {}

}  // namespace tamselgp::fileio::atomic_file_backend
