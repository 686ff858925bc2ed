#include "fileio/same_file.h"

#include <string>
#include <system_error>

namespace tamselgp::fileio {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;

/// The name a link as last part of `name` leads to, links followed, even to a file not there yet: writing
/// through a dangling link makes the file it names.
fs::path FollowLinks(fs::path name) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(name, error))) return name;
    const fs::path link = fs::read_symlink(name, error);
    if (error) return name;
    name = link.is_absolute() ? link : name.parent_path() / link;
  }
  return name;
}

/// The place a name resolves to, as text with its ASCII letters in lower case.
std::u8string FoldedPlace(const fs::path& name) {
  std::error_code error;
  const fs::path absolute = FollowLinks(fs::absolute(name, error));
  fs::path place = fs::weakly_canonical(absolute, error);
  if (error) place = absolute.lexically_normal();  // a folder on the way that cannot be looked into
  std::u8string text = place.generic_u8string();
  for (char8_t& c : text) {
    if (c >= u8'A' && c <= u8'Z') c = static_cast<char8_t>(c - u8'A' + u8'a');
  }
  return text;
}

}  // namespace

bool MayNameSameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return FoldedPlace(a) == FoldedPlace(b);
}

}  // namespace tamselgp::fileio
