// AppendWhole on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "fileio/append_file.h"
#include "fileio/read_only.h"
#include "fileio/utf8_path.h"

namespace tamselgp::fileio {
namespace {

bool Fail(const std::filesystem::path& path, const std::string& reason, std::string* error) {
  if (error != nullptr) *error = "cannot append to '" + Utf8Text(path) + "': " + reason;
  return false;
}

std::string LastErrorText() {
  return std::strerror(errno);
}

/// Closes the descriptor, and so lets go of its lock, when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

/// Waits for the other appenders' turn to end. A file system without locks appends all the same.
void TakeTurn(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

/// Writes all the bytes at the file's end; why not, empty when they were written.
std::string WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return LastErrorText();  // a full disk: ENOSPC, or EFBIG past the file-size limit
    if (written == 0) return "the disk took no more of it";
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

/// Appends in the writer's turn; why not, empty when the bytes are in the file and on the disk.
std::string AppendInTurn(int fd, std::string_view bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return LastErrorText();
  const off_t before = info.st_size;
  char last = '\n';
  if (before > 0 && ::pread(fd, &last, 1, before - 1) != 1) return LastErrorText();
  std::string ended;
  if (last != '\n') {
    ended = "\n";
    ended += bytes;
    bytes = ended;
  }
  std::string reason = WriteAll(fd, bytes);
  if (reason.empty() && ::fdatasync(fd) != 0) reason = LastErrorText();
  if (reason.empty()) return reason;
  // What the disk took of a line that failed is cut off again: the file is as it was.
  if (::ftruncate(fd, before) != 0) reason += "; the part written could not be taken back: " + LastErrorText();
  return reason;
}

}  // namespace

bool AppendWhole(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  // The type is checked before opening, so a device or FIFO is never opened (opening one can have effects);
  // a name that cannot be looked at is left to the open, whose reason is then the one given.
  std::error_code statusError;
  const std::filesystem::file_status status = std::filesystem::status(path, statusError);
  if (std::filesystem::is_directory(status)) return Fail(path, std::strerror(EISDIR), error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return Fail(path, "Not a regular file", error);
  }
  // O_NONBLOCK: a FIFO without a reader fails at once instead of holding the station; a regular file
  // ignores the flag. O_RDWR: the last byte is read. The type is checked again on what was opened: the name
  // may have been replaced since.
  const Descriptor file(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  if (file.get() < 0) return Fail(path, LastErrorText(), error);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Fail(path, LastErrorText(), error);
  if (!S_ISREG(info.st_mode)) return Fail(path, "Not a regular file", error);
  // A user the system lets write a read-only file (root) keeps it as it is all the same, as on Windows.
  if ((info.st_mode & 0222) == 0) return Fail(path, kReadOnlyReason, error);
  TakeTurn(file.get());
  const std::string reason = AppendInTurn(file.get(), bytes);
  return reason.empty() || Fail(path, reason, error);
}

}  // namespace tamselgp::fileio
