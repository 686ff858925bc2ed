#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tamselgp::fileio {

/// A file written beside its target and put in the target's place only when it is complete.
///
/// The bytes go to a fresh temporary file ".NAME.XXXXXX" in the target's folder; `Commit` flushes it
/// to the disk and renames it over the target in one step. Until then, and whenever a step fails, the
/// target keeps its old content and the temporary file is removed, so a full disk or a crash never
/// leaves a truncated file that could pass for a good one. Every file the station writes goes through
/// this class.
///
/// A link as target writes the file it points to. A target that exists and is not a regular file
/// (a folder, a device, a pipe) is refused, and so is a target marked read-only (fileio::IsReadOnly), on
/// every platform. An existing target's permissions are kept; a new file gets the usual 0666 less the umask.
/// A target another program holds open is replaced on Linux (that program keeps the old file); on Windows,
/// where a program that does not share the file's deletion keeps it from being replaced, the commit tries
/// for about a second and then fails, naming that as the reason.
class AtomicFile {
 public:
  /// Creates the temporary file; `IsOpen` tells whether that worked and `Error` why not.
  explicit AtomicFile(const std::filesystem::path& target);
  /// Abandons the file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }

  /// Appends the bytes. False once any write failed; every later write and the commit then fail too.
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  /// Appends everything `source` holds from its current position on, in pieces, so a source of any
  /// length costs a fixed buffer. False when reading the source or writing failed.
  bool WriteFrom(std::FILE* source);

  /// Flushes and syncs the temporary file, closes it and renames it over the target. False when this
  /// or any earlier step failed: the target is then as it was and the temporary file is gone.
  bool Commit();
  /// Drops what was written: the temporary file is closed and removed, the target left as it was.
  void Abandon();

  /// The first failure, as "cannot write 'NAME': reason"; empty while everything worked.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& reason);
  void RemoveTemporary();

  std::filesystem::path name_;    // as the caller gave it, for messages
  std::filesystem::path target_;  // links followed
  std::filesystem::path temporary_;
  std::FILE* file_{nullptr};
  std::string error_;
};

/// Replaces the file's content with `content` through an AtomicFile. On failure, returns false and
/// puts the reason in `error` when given.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content, std::string* error = nullptr);

}  // namespace tamselgp::fileio
