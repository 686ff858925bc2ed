/*
 * Writes a file through a randomly named temporary sibling that replaces the target only once it
 * has been flushed, synced and renamed. The constructor follows links, refuses a target that is
 * not a regular file or is read-only, and creates the temporary. Write and WriteFrom append to it,
 * and the first failure is kept in error_; after that, every Write and Commit returns false. The
 * destructor abandons whatever was not committed.
 */
#include "fileio/atomic_file.h"

#include <array>

#include <cerrno>
#include <random>
#include <utility>

#include "fileio/atomic_file_backend.h"
#include "fileio/read_only.h"

namespace tamselgp::fileio {
namespace backend = atomic_file_backend;
namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 100;
constexpr std::string_view kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The file a target names, links followed: the rename must replace that file, not the link to it.
fs::path FollowLinks(fs::path target, std::error_code& ec) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code ignored;
    if (!fs::is_symlink(fs::symlink_status(target, ignored))) return target;
    const fs::path link = fs::read_symlink(target, ec);
    if (ec) return target;
    // A relative link is resolved against the link's own folder: "logs/cur" pointing to "day.txt"
    // gives "logs/day.txt".
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  // Forty hops that all end on another link make the constructor fail with this error.
  ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return target;
}

// ".NAME.XXXXXX" beside the target: hidden, and on the same file system, so the rename is one step.
fs::path TemporaryName(const fs::path& target, std::mt19937& engine) {
  fs::path name = ".";
  name += target.filename();
  name += ".";
  for (int i = 0; i < 6; ++i) name += kNameChars[engine() % kNameChars.size()];
  return target.parent_path() / name;
}

}  // namespace

AtomicFile::AtomicFile(const fs::path& target) : name_(target) {
  std::error_code ec;
  target_ = FollowLinks(target, ec);
  if (ec) {
    Fail(ec.message());
    return;
  }
  const fs::file_status status = fs::status(target_, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    Fail("not a regular file");
    return;
  }
  // Marked read-only by its owner (a production record or a project kept as it is): never replaced.
  // Windows refuses to rename over such a file anyway; Linux would, as the folder is what a rename needs.
  if (fs::exists(status) && IsReadOnly(status)) {
    Fail(kReadOnlyReason);
    return;
  }
  std::mt19937 engine{std::random_device{}()};
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_ = TemporaryName(target_, engine);
    ec.clear();
    file_ = backend::CreateNewFile(temporary_, ec);
    if (file_ != nullptr) {
      backend::TakeOverPermissions(file_, target_);
      return;
    }
    // Only a name clash is worth another try. Any other error, such as a missing folder, ends the
    // loop and becomes the reason.
    if (ec != std::errc::file_exists) break;
  }
  // Cleared so that Abandon and the destructor never remove a file that someone else created under
  // the name tried last.
  temporary_.clear();
  Fail(ec.message());
}

AtomicFile::~AtomicFile() {
  Abandon();
}

bool AtomicFile::Write(const void* data, std::size_t size) {
  if (file_ == nullptr || !error_.empty()) return false;
  if (size == 0 || std::fwrite(data, 1, size, file_) == size) return true;
  return Fail(backend::WriteError(temporary_, size).message());
}

bool AtomicFile::WriteFrom(std::FILE* source) {
  std::array<char, 64 * 1024> buffer{};
  while (true) {
    const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), source);
    if (count > 0 && !Write(buffer.data(), count)) return false;
    // A short read means either the end of the source or an error. ferror tells the two apart, so
    // a read error fails instead of committing a cut-off copy.
    if (count < buffer.size()) return std::ferror(source) == 0 || Fail("the source could not be read");
  }
}

bool AtomicFile::Commit() {
  if (file_ == nullptr || !error_.empty()) {
    Abandon();
    return false;
  }
  // file_ is cleared first, so later Writes fail and Abandon only removes the temporary without
  // closing the stream a second time.
  std::FILE* file = std::exchange(file_, nullptr);
  std::error_code ec;
  if (std::fflush(file) != 0) ec = backend::WriteError(temporary_, 0);
  if (!ec) ec = backend::SyncToDisk(file);
  // fclose runs even after a flush or sync error, and only the first error is kept as the reason.
  if (std::fclose(file) != 0 && !ec) ec = backend::WriteError(temporary_, 0);
  const std::string reason = ec ? ec.message() : backend::RenameOver(temporary_, target_);
  if (!reason.empty()) {
    Fail(reason);
    RemoveTemporary();
    return false;
  }
  // After the rename the temporary name no longer exists, and clearing it makes the destructor's
  // Abandon do nothing.
  temporary_.clear();
  // A target with no folder part lies in the current folder, so "." is synced.
  backend::SyncFolder(target_.parent_path().empty() ? fs::path(".") : target_.parent_path());
  return true;
}

void AtomicFile::Abandon() {
  if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
  RemoveTemporary();
}

void AtomicFile::RemoveTemporary() {
  if (temporary_.empty()) return;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
  temporary_.clear();
}

bool AtomicFile::Fail(const std::string& reason) {
  // Only the first failure is kept; later ones return false and leave it as it is.
  if (!error_.empty()) return false;
  const std::u8string name = name_.u8string();  // never throws, whatever the name's characters
  error_ = "cannot write '" + std::string(name.begin(), name.end()) + "': " + reason;
  return false;
}

bool WriteFileAtomically(const fs::path& target, std::string_view content, std::string* error) {
  AtomicFile file(target);
  // Commit is skipped when Write fails, and the destructor then removes the temporary.
  const bool written = file.Write(content) && file.Commit();
  if (!written && error != nullptr) *error = file.Error();
  return written;
}

}  // namespace tamselgp::fileio
