#pragma once

// What AtomicFile needs from the operating system; one implementation per platform, chosen in CMake.
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tamselgp::fileio::atomic_file_backend {

/// Creates and opens for binary writing a file that must not exist yet (`ec` is file_exists when it
/// does), with the permissions a new file of the user gets.
std::FILE* CreateNewFile(const std::filesystem::path& path, std::error_code& ec);

/// Gives the new file the permissions (and, where allowed, the owner) of the existing target; does
/// nothing when there is no target yet. Best effort: a file that keeps its own permissions is no fault.
void TakeOverPermissions(std::FILE* file, const std::filesystem::path& target);

/// Makes the data written so far (and already flushed from the stream) durable on the disk.
std::error_code SyncToDisk(std::FILE* file);

/// Puts `from` in the place of `to` in one step, replacing `to` when it exists.
std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);

/// Makes a rename in the folder durable where the platform needs that; best effort.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace tamselgp::fileio::atomic_file_backend
