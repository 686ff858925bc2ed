#pragma once

// What a project restores, checked against the chip it names before the station takes any of it. The
// file's sum only says the bytes are those the writer wrote; a file can be made to pass it with content
// no station ever saves: a part that is not in the chip table, areas moved off the chip, sums that do not
// describe the image. Such a project is refused like a damaged one (docs/projects.md).

#include <filesystem>
#include <optional>
#include <string>

#include "image/project_file.h"

namespace tamselgp::link {

/// Why sound-looking content cannot be used: a reader result (kProjectAreaOutside, kProjectChipUnknown,
/// kProjectSumsDiffer) and the reason, in the reader's style.
struct ProjectFault {
  int result{image::kProjectOk};
  std::string detail;
};

/// Nothing when the content is what a station saves for its chip: the chip name, series code and chip
/// index name one entry of the chip table, and the configuration block names the same; the area sizes
/// and first addresses are the chip's, the main data lie in the chip's main area from its first byte,
/// the data section within the chip's data flash, and the area sizes the block gives the units are the
/// chip's; the main sums of the header and of the block are those of the main area the project restores.
std::optional<ProjectFault> CheckProjectContent(const image::ProjectContent& content);

/// image::ReadProject, then CheckProjectContent: content comes back only for a project that passes both;
/// otherwise the result and reason of the first failure.
image::ProjectRead ReadCheckedProject(const std::filesystem::path& path);

}  // namespace tamselgp::link
