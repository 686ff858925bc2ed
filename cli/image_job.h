#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/area_sums.h"
#include "image/image_areas.h"

namespace tamselgp::cli {

/// What checksum, convert and project make were asked to do.
struct ImageJob {
  std::string chip;
  std::optional<std::uint32_t> offset;  // where a binary main file lands
  bool crc{true};
  image::ImageKind area{image::ImageKind::Main};  // what convert saves
  std::vector<std::string> mainFiles;             // the first as the first load, the others as load more
  std::vector<std::string> dataFiles;
  std::vector<std::string> extFiles;
  std::string output;

  /// The verify sum --no-crc asks for, as the "Use CRC Sum" box gives it.
  image::VerifySumKind VerifySum() const { return crc ? image::VerifySumKind::Crc32 : image::VerifySumKind::Sum32; }
};

enum class JobKind { Checksum, Convert, Project };

/// Reads the options the commands share: `checksum` and `project make` take --more, --data, --ext and
/// --no-crc, `convert` takes --area, `convert` and `project make` take -o. A bad option or value is a usage
/// error found before anything is loaded, whether or not a file uses it: nothing then, and `error` says why.
std::optional<ImageJob> ParseImageJob(std::span<const std::string_view> args, JobKind kind, std::string& error);

}  // namespace tamselgp::cli
