// AppendWhole on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fileio/append_file.h"

namespace tamselgp::fileio {
namespace {

bool Fail(const std::filesystem::path& path, const std::string& reason, std::string* error) {
  if (error != nullptr) *error = "cannot append to '" + path.string() + "': " + reason;
  return false;
}

/// Closes the descriptor when the scope ends.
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

}  // namespace

bool AppendWhole(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  // O_NONBLOCK: a FIFO without a reader fails at once instead of holding the station; a regular file
  // ignores the flag.
  const Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  if (file.get() < 0) return Fail(path, std::strerror(errno), error);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Fail(path, std::strerror(errno), error);
  if (!S_ISREG(info.st_mode)) return Fail(path, "Not a regular file", error);
  // One write: with O_APPEND the line lands whole at the end, after whatever another writer appended.
  const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
  if (written < 0) return Fail(path, std::strerror(errno), error);
  if (static_cast<std::size_t>(written) != bytes.size()) return Fail(path, "the disk took only part of it", error);
  if (::fdatasync(file.get()) != 0) return Fail(path, std::strerror(errno), error);
  return true;
}

}  // namespace tamselgp::fileio
