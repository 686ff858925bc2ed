#pragma once

// What AtomicFile needs from the operating system; one implementation per platform, chosen in CMake.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace tamselgp::fileio::atomic_file_backend {

/// Creates and opens for binary writing a file that must not exist yet (`ec` is file_exists when it
/// does), with the permissions a new file of the user gets.
std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& ec);

/// Gives the new file the permissions (and, where allowed, the owner) of the existing target; does
/// nothing when there is no target yet. Best effort: a file that keeps its own permissions is no fault.
void TakeOverPermissions(std::FILE* file, const std::filesystem::path& target);

/// Why the last write of `bytesTried` bytes to (or flush or close of) the stream of `file` failed.
std::error_code WriteError(const std::filesystem::path& file, std::size_t bytesTried);

/// Makes the data written so far (and already flushed from the stream) durable on the disk.
std::error_code SyncToDisk(std::FILE* file);

/// Why a target cannot be replaced while another program holds it open (on Windows, where that matters).
inline constexpr const char* kHeldOpenReason =
    "another program has the file open and does not let it be replaced (close it there and try again)";

/// Puts `from` in the place of `to` in one step, replacing `to` when it exists. Why not; empty when done.
std::string RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);

/// Makes a rename in the folder durable where the platform needs that; best effort.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace tamselgp::fileio::atomic_file_backend
