#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/untouched_settings.h"
#include "chip/chip_config_block.h"
#include "chip/chip_descriptor.h"
#include "image/area_save.h"
#include "image/image_sums.h"
#include "image/memory_images.h"
#include "image/object_load.h"
#include "image_job.h"
#include "model/program_settings.h"
#include "platform/random.h"

namespace tamselgp::cli {

/// The chip a tool names and the images its files are loaded into, placed and summed where the window's
/// loading commands place and sum them (chip/chip_image_areas.h), with what those loads leave that a
/// project keeps: the sums as the window last showed them, the object file's name and sum, and the data
/// and ext boxes. Built on the libraries alone; no station, no window.
class ChipImages {
 public:
  /// Selects the first chip table entry of the part and applies it, as the window's chip selection does
  /// (the apply step's settings, a blank chip configuration); false when the table has no such part.
  bool SelectChip(std::string_view part);

  /// Loads the job's files where the window's loading commands put them: the first main file as the first
  /// load (on blank images), each further one as load more, then the data and ext loads. Bad lines and read
  /// failures go to `err` in the words of the window's boxes, and reading goes on past every bad line.
  /// `lines` gets the lines the pane shows for them: each main file with the sums of every area the chip
  /// has, each data or ext file with its area's sums.
  void Load(const ImageJob& job, std::vector<std::string>& lines, std::ostream& err);

  /// Some record line of the loads was bad.
  bool BadLines() const { return badLines_; }
  /// Some record file could not be read.
  bool Failed() const { return failed_; }

  /// Writes every byte of the area to `path`; false when the file could not be written completely.
  bool SaveArea(image::ImageKind area, const std::string& path, image::SaveFormat format) const;

  /// Writes what was loaded as a project, as the window's save command does with its settings controls
  /// untouched; empty on success, else the reason.
  std::string WriteProject(const std::string& path, platform::Random& random) const;
  /// The warning that a project leaves data flash bytes out, empty when it keeps them all.
  std::string DataLeftOutText() const;

 private:
  void TellProblems(const image::ObjectLoadReport& report, std::ostream& err);
  // The redraws after a load: each area's sums shown in the pane and kept, the boxes of a data or ext area
  // ticked by whether it holds data.
  void RefreshMain(std::vector<std::string>& lines);
  void RefreshData(std::vector<std::string>& lines);
  void RefreshExt(std::vector<std::string>& lines);

  chip::ChipDescriptor chip_;
  model::ProgramSettings settings_;  // as the chip's apply step left them
  chip::ChipConfigBlock config_;
  image::MemoryImages images_;
  image::ImageSums sums_;
  image::VerifySumKind verifySum_{image::VerifySumKind::Crc32};
  std::string objectFileName_;  // of the last main file, without its folder
  std::uint32_t mainFileSum_{0};
  app::AreaBoxes boxes_;
  bool badLines_{false};
  bool failed_{false};
};

}  // namespace tamselgp::cli
