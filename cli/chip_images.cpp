/*
 * Keeps, for the command line, a chosen chip with its settings, configuration, memory images, sums
 * and program or erase boxes. SelectChip has to come first, because the image areas, load targets
 * and sums all come from chip_. Load clears the images on the first main file and reads each
 * object file into its area. It reports problems to err, recomputes the affected area sums into
 * sums_ and appends their lines. SaveArea, WriteProject and DataLeftOutText then read that state.
 */
#include "chip_images.h"

#include "checksum_lines.h"
#include "chip/chip_apply.h"
#include "chip/chip_image_areas.h"
#include "chip/chip_selection.h"
#include "fileio/utf8_path.h"
#include "image/project_file.h"
#include "link/project_save.h"
#include "link/request_sources.h"

namespace tamselgp::cli {

using image::ImageKind;

// If the part is not in the table, it returns false and leaves settings and config as they were.
// Otherwise the settings take the chip's values and the config is cleared.
bool ChipImages::SelectChip(std::string_view part) {
  if (!chip::SelectPart(chip_, part)) return false;
  chip::ApplyChip(chip_, settings_);
  chip::ClearChipConfig(config_);
  return true;
}

void ChipImages::Load(const ImageJob& job, std::vector<std::string>& lines, std::ostream& err) {
  // Kept so the Refresh methods and WriteProject use this job's verify-sum choice.
  verifySum_ = job.VerifySum();
  const image::ImageAreas areas = chip::ImageAreasOf(chip_);
  // Each file is loaded at its area's target, shifted by job.offset. Its problems are reported and
  // its report is returned.
  auto load = [&](const std::string& file, ImageKind area) {
    const image::ObjectLoadReport report =
        image::LoadObjectFile(file, images_, areas, chip::LoadTargetOf(chip_, area, job.offset));
    TellProblems(report, err);
    return report;
  };
  for (std::size_t i = 0; i < job.mainFiles.size(); ++i) {
    const bool first = i == 0;
    // Only the first main file clears the images, so later main files are laid over it. With two
    // files, the images are cleared once and each file adds its file lines and all three areas'
    // sums.
    if (first) image::ClearImages(images_);
    const image::ObjectLoadReport report = load(job.mainFiles[i], ImageKind::Main);
    // Only the last main file's name and sum are kept, and WriteProject carries them.
    objectFileName_ = fileio::Utf8FileName(job.mainFiles[i]);
    mainFileSum_ = report.fileSum;
    AppendFileLines(lines, report);
    RefreshMain(lines);
    RefreshData(lines);
    RefreshExt(lines);
    if (first) {
      // A first load ends by ticking the program boxes by the areas the file's records met; the data box
      // as the redraw found the data area, where the chip has one.
      const bool records = report.format != image::ObjectFormat::Binary;
      // A binary file leaves both boxes unticked here, since it has no records to meet an area.
      if (!areas.data.present) boxes_.programData = records && report.dataMet;
      boxes_.programExt = records && report.extMet;
    }
  }
  // Data and ext files come after all main files. Each refreshes only its own area, and their file
  // sums are not printed.
  for (const std::string& file : job.dataFiles) {
    load(file, ImageKind::Data);
    RefreshData(lines);
  }
  for (const std::string& file : job.extFiles) {
    load(file, ImageKind::Ext);
    RefreshExt(lines);
  }
}

// Each bad line gets its own error line. badLines_ and failed_ only ever become true, so one bad
// file marks the whole job.
void ChipImages::TellProblems(const image::ObjectLoadReport& report, std::ostream& err) {
  for (const image::BadLine& bad : report.badLines) err << image::LineErrorText(bad.line, bad.code) << '\n';
  badLines_ = badLines_ || !report.badLines.empty();
  if (report.failure) {
    err << *report.failure << '\n';
    failed_ = true;
  }
}

// The three main sums in sums_ are overwritten on every refresh, so the last load decides them.
void ChipImages::RefreshMain(std::vector<std::string>& lines) {
  const image::AreaSums sums = chip::SumsOf(chip_, images_, ImageKind::Main, verifySum_);
  sums_.MainVerifySum = sums.verify;
  sums_.MainBinarySum = sums.binary;
  sums_.MainMakerSum = sums.maker;
  AppendMainSumLines(lines, chip::ImageAreasOf(chip_).main, sums);
}

void ChipImages::RefreshData(std::vector<std::string>& lines) {
  // A chip with no data flash prints nothing, and its sums and boxes stay unchanged.
  if (chip_.DataFlashKB == 0) return;
  const image::AreaSums sums = chip::SumsOf(chip_, images_, ImageKind::Data, verifySum_);
  sums_.DataVerifySum = sums.verify;
  sums_.DataBinarySum = sums.binary;
  sums_.DataMakerSum = sums.maker;
  AppendAreaSumLines(lines, "Data Flash", sums);
  // The program and erase boxes for data are set together, to whether the area holds data.
  boxes_.programData = boxes_.eraseData = chip::AreaHoldsData(chip_, images_, ImageKind::Data);
}

void ChipImages::RefreshExt(std::vector<std::string>& lines) {
  if (chip_.ExtFlashUnits == 0) return;
  const image::AreaSums sums = chip::SumsOf(chip_, images_, ImageKind::Ext, verifySum_);
  sums_.ExtVerifySum = sums.verify;
  sums_.ExtBinarySum = sums.binary;
  sums_.ExtMakerSum = sums.maker;
  AppendAreaSumLines(lines, "Ext. Flash", sums);
  boxes_.programExt = boxes_.eraseExt = chip::AreaHoldsData(chip_, images_, ImageKind::Ext);
}

// The UTF-8 path is converted, and the chip's area is written in the given format. The result of
// SaveAreaFile is returned.
bool ChipImages::SaveArea(ImageKind area, const std::string& path, image::SaveFormat format) const {
  return image::SaveAreaFile(fileio::PathFromUtf8(path), chip::AreaSaveOf(chip_, images_, area), format);
}

// The settings are rebuilt as an untouched window would hold them, from the chip, boxes and
// verify-sum choice.
std::string ChipImages::WriteProject(const std::string& path, platform::Random& random) const {
  const model::ProgramSettings settings = app::UntouchedSettings(settings_, chip_, boxes_, verifySum_);
  // What a fresh station's download to unit 0 carries: no Download command has drawn a tag, no project set
  // an option byte, no unit was found.
  const link::RequestSources sources{.Chip = chip_,
                                     .Config = config_,
                                     .Settings = settings,
                                     .Images = images_,
                                     .Sums = sums_,
                                     .Random = random,
                                     .DownloadTag = 0,
                                     .ProjectOptionByte = 0,
                                     .FoundCount = 0,
                                     .ObjectFileName = objectFileName_,
                                     .MainFileSum = mainFileSum_};
  return link::WriteProjectFile(fileio::PathFromUtf8(path), sources, 0);  // no project flags were opened
}

// The text comes from the data image measured against the chip's data flash size.
std::string ChipImages::DataLeftOutText() const {
  return image::ProjectDataLeftOutText(images_.DataFlashImage, chip_.DataFlashKB);
}

}  // namespace tamselgp::cli
