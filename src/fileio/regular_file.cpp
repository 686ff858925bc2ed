#include "fileio/regular_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tamselgp::fileio {
namespace {

constexpr const char* kNotRegular = "Not a regular file";

RegularFile Refused(std::string error) {
  return {.file = nullptr, .size = 0, .error = std::move(error)};
}

std::string SystemMessage(int error) {
  return std::strerror(error);
}

#ifdef _WIN32
RegularFile OpenChecked(const std::filesystem::path& path) {
  FileHandle file = OpenFile(path, "rb");
  if (!file) return Refused(SystemMessage(errno));
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  return {.file = std::move(file), .size = sizeError ? 0 : size, .error = {}};
}
#else
// The name may have been replaced since it was checked: O_NONBLOCK keeps a FIFO put there from
// waiting for a writer, and the type is checked again on what was actually opened.
RegularFile OpenChecked(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Refused(SystemMessage(errno));
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return Refused(S_ISDIR(opened.st_mode) ? SystemMessage(EISDIR) : kNotRegular);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FileHandle file(::fdopen(fd, "rb"));
  if (!file) {
    const int error = errno;
    ::close(fd);
    return Refused(SystemMessage(error));
  }
  return {.file = std::move(file), .size = static_cast<std::uintmax_t>(opened.st_size), .error = {}};
}
#endif

}  // namespace

RegularFile OpenRegularFile(const std::filesystem::path& path) {
  // The type is checked before opening, so a device is never opened (opening one can have effects).
  std::error_code statusError;
  const std::filesystem::file_status status = std::filesystem::status(path, statusError);
  if (statusError) return Refused(statusError.message());
  if (status.type() == std::filesystem::file_type::directory) return Refused(SystemMessage(EISDIR));
  if (status.type() != std::filesystem::file_type::regular) return Refused(kNotRegular);
  return OpenChecked(path);
}

}  // namespace tamselgp::fileio
