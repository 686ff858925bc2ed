#pragma once

#include <filesystem>

namespace tamselgp::fileio {

/// Why a file marked read-only is neither replaced nor appended to.
inline constexpr const char* kReadOnlyReason = "the file is read-only";

/// A file its owner marked read-only: Windows' read-only attribute, or on Linux no write permission for
/// anyone (`chmod a-w`). Both platforms then keep it as it is, even for a user (root, the folder's owner)
/// whom the system would let change it.
inline bool IsReadOnly(const std::filesystem::file_status& status) {
  using std::filesystem::perms;
  return (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

}  // namespace tamselgp::fileio
