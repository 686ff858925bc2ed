// AtomicFile on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/atomic_file_backend.h"

namespace tamselgp::fileio::atomic_file_backend {
namespace {

std::error_code LastError() {
  return {errno, std::generic_category()};
}

}  // namespace

// open() with O_EXCL rather than mkstemp(): the kernel then applies the umask to 0666 as for any new
// file, where mkstemp() would leave 0600 and reading the umask is not thread-safe.
std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& ec) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    ec = LastError();
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ec = LastError();
    ::close(fd);
    ::unlink(path.c_str());
  }
  return file;
}

void TakeOverPermissions(std::FILE* file, const std::filesystem::path& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return;
  const int fd = ::fileno(file);
  // The owner first: changing it may clear set-id bits, which the mode then restores.
  [[maybe_unused]] const int ownerKept = ::fchown(fd, old.st_uid, old.st_gid);
  [[maybe_unused]] const int modeKept = ::fchmod(fd, old.st_mode & 07777);
}

std::error_code WriteError(const std::filesystem::path&, std::size_t) {
  return LastError();
}

std::error_code SyncToDisk(std::FILE* file) {
  return ::fsync(::fileno(file)) == 0 ? std::error_code{} : LastError();
}

// A target another program holds open is replaced all the same: that program keeps reading the old file.
std::string RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? std::string() : LastError().message();
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] const int synced = ::fsync(fd);
  ::close(fd);
}

}  // namespace tamselgp::fileio::atomic_file_backend
