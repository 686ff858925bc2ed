// Project files: ReadProject on the input as a file, then the station's open operation on the same file.
// A read gives content exactly when it is sound, and sound content fits the images; an open that fails
// leaves the station's chip and images as they were.
//
// Input: byte 0 bit 0 seals the file, the rest is the file. A sealed file gets the sum of its bytes where
// the writer puts it (before the 256 filler bytes at the end), so that mutated headers, configuration
// blocks and areas of the usual length pass the sum and reach the station's open operation.
#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "app/station.h"
#include "fuzz_support.h"
#include "image/memory_images.h"
#include "image/project_file.h"
#include "station_doubles.h"
#include "support/station_test_access.h"

namespace {

using tamselgp::fuzz::Require;
using tamselgp::fuzz::StationDoubles;
namespace app = tamselgp::app;
namespace image = tamselgp::image;
namespace testing = tamselgp::testing;

constexpr std::array<std::uint8_t, 4> kMarker = {0x5E, 0x17, 0x00, 0xA9};
constexpr const char* kMarkerChip = "marker chip";

void RequireSoundContent(const image::ProjectRead& read) {
  Require(read.openError.empty(), "a regular file that is there can be opened");
  Require((read.result == image::kProjectOk) == read.content.has_value(), "content comes with a sound read only");
  Require(!image::ProjectResultMessage(read.result).empty(), "every result has its message");
  if (!read.content) {
    Require(!read.detail.empty(), "a failed read says why");
    return;
  }
  const image::ProjectContent& content = *read.content;
  Require(content.Main.size() == content.Header.MainBytes, "the main run holds the main area's size");
  Require(content.MainIndex % 16 == 0, "the main run starts on a multiple of 16");
  Require(content.MainIndex <= image::kMainImageSize - content.Main.size(), "the main run fits the main image");
  Require(content.Data.size() <= image::kDataImageSize, "the data run fits the data image");
  Require(std::uint64_t{content.Header.DataFlashKB} * 1024 <= image::kDataImageSize, "the data area fits its image");
  Require(std::uint64_t{content.Header.ExtFlashUnits} * 256 <= image::kExtImageSize, "the ext area fits its image");
}

class ProjectStation {
 public:
  ProjectStation() : station_(doubles_.Ports()) {}

  /// Opens the project over marked images and chip name; a failed open must leave both.
  void OpenAndCheck(const std::string& path) {
    app::StationTestAccess state(station_);
    std::copy(kMarker.begin(), kMarker.end(), state.Images().MainFlashImage.begin());
    std::copy(kMarker.begin(), kMarker.end(), state.Images().DataFlashImage.begin());
    state.Chip().SelectedChipName = kMarkerChip;
    if (!station_.OpenProject(path)) {
      Require(std::equal(kMarker.begin(), kMarker.end(), station_.Images().MainFlashImage.begin()) &&
                  std::equal(kMarker.begin(), kMarker.end(), station_.Images().DataFlashImage.begin()),
              "a failed open leaves the images");
      Require(station_.Chip().SelectedChipName == kMarkerChip, "a failed open leaves the chip");
    }
    doubles_.Forget(station_);
  }

 private:
  StationDoubles doubles_;
  app::Station station_;
};

/// Stores the sum of the bytes before the sum where a file of this length from the writer has it.
void Seal(std::vector<std::uint8_t>& file) {
  constexpr std::size_t kTail = 4 + 256;  // the sum and the filler
  if (file.size() < kTail) return;
  const std::size_t at = file.size() - kTail;
  const std::uint32_t sum = std::accumulate(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at), 0u);
  for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(sum >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tamselgp::fuzz::InputFile file(".PQX");
  static ProjectStation station;
  if (size == 0) return 0;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) Seal(bytes);
  const std::filesystem::path& path = file.Holding(bytes);
  RequireSoundContent(image::ReadProject(path));
  station.OpenAndCheck(path.string());
  return 0;
}
