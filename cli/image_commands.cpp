// checksum, convert and project make: object files loaded into the chip's images by the image layer's load,
// placed and summed where the window's loading commands place and sum them (ChipImages), then the
// checksums printed, an area saved or a project written, each by the library function the station calls
// for the same job. No station is built.
#include "image_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "chip_images.h"
#include "exit_codes.h"
#include "image/object_format.h"
#include "image_job.h"
#include "platform/mt_random.h"
#include "readable_file.h"
#include "text/ascii_text.h"

namespace tamselgp::cli {
namespace {

bool AllReadable(const ImageJob& job, std::ostream& err) {
  bool readable = true;
  for (const auto* files : {&job.mainFiles, &job.dataFiles, &job.extFiles}) {
    for (const std::string& file : *files) readable = CheckReadable(file, err) && readable;
  }
  return readable;
}

// Selects the chip and checks that every file can be read; kExitOk when the command can go on.
int Prepare(ChipImages& images, const ImageJob& job, std::ostream& err) {
  if (!images.SelectChip(job.chip)) {
    err << "tamselgp-cli: unknown part number '" << job.chip << "' (not in the chip table)\n";
    return kExitFailure;
  }
  return AllReadable(job, err) ? kExitOk : kExitFailure;
}

int Finish(const ChipImages& images) {
  return images.BadLines() ? kExitLineErrors : kExitOk;
}

std::optional<image::SaveFormat> SaveFormatOf(const std::string& path) {
  const std::string extension = text::UpperAscii(image::ExtensionOf(path));
  if (extension == ".BIN") return image::SaveFormat::Binary;
  if (extension == ".HEX") return image::SaveFormat::IntelHex;
  if (extension == ".MOT") return image::SaveFormat::SRecord;
  return std::nullopt;
}

int UsageError(std::ostream& err, const std::string& command, const std::string& error, const char* synopsis) {
  err << "tamselgp-cli " << command << ": " << error << "\nusage: tamselgp-cli " << command << ' ' << synopsis << '\n';
  return kExitUsage;
}

constexpr const char* kChecksumSynopsis =
    "--chip PART [--offset N] [--no-crc] FILE [--more FILE]... [--data FILE] [--ext FILE]";
constexpr const char* kProjectMakeSynopsis =
    "--chip PART [--offset N] [--no-crc] FILE [--more FILE]... [--data FILE] [--ext FILE] -o OUT.PQX";
constexpr const char* kConvertSynopsis = "--chip PART [--area main|data|ext] [--offset N] IN... -o OUT.bin|.hex|.mot";

}  // namespace

int RunChecksumCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<ImageJob> job = ParseImageJob(args, JobKind::Checksum, error);
  if (!job) return UsageError(err, "checksum", error, kChecksumSynopsis);
  ChipImages images;
  if (const int status = Prepare(images, *job, err); status != kExitOk) return status;
  std::vector<std::string> lines;
  images.Load(*job, lines, err);
  if (images.Failed()) return kExitFailure;
  for (const std::string& line : lines) out << line << '\n';
  return Finish(images);
}

int RunConvertCommand(std::span<const std::string_view> args, std::ostream&, std::ostream& err) {
  std::string error;
  const std::optional<ImageJob> job = ParseImageJob(args, JobKind::Convert, error);
  if (!job) return UsageError(err, "convert", error, kConvertSynopsis);
  const std::optional<image::SaveFormat> format = SaveFormatOf(job->output);
  if (!format) return UsageError(err, "convert", "OUT must end in .bin, .hex or .mot", kConvertSynopsis);
  ChipImages images;
  if (const int status = Prepare(images, *job, err); status != kExitOk) return status;
  std::vector<std::string> unprinted;
  images.Load(*job, unprinted, err);
  if (images.Failed()) return kExitFailure;
  // The tool saves what it was asked to load, also when only a data or ext file was given.
  if (!images.SaveArea(job->area, job->output, *format)) {
    err << "Cannot write file \"" << job->output << "\".\n";  // the window's box
    return kExitFailure;
  }
  return Finish(images);
}

int RunProjectMakeCommand(std::span<const std::string_view> args, std::ostream&, std::ostream& err) {
  std::string error;
  const std::optional<ImageJob> job = ParseImageJob(args, JobKind::Project, error);
  if (!job) return UsageError(err, "project make", error, kProjectMakeSynopsis);
  ChipImages images;
  if (const int status = Prepare(images, *job, err); status != kExitOk) return status;
  std::vector<std::string> unprinted;
  images.Load(*job, unprinted, err);
  if (images.Failed()) return kExitFailure;
  // Scrambled with new bytes every time, as the file format wants: the generator the station seeds at start.
  platform::MtRandom random;
  random.SeedFromClock();
  if (const std::string failure = images.WriteProject(job->output, random); !failure.empty()) {
    err << failure << '\n';  // the window's box
    return kExitFailure;
  }
  // The window's save says so in a box, and so does the tool; the warning the pane shows goes to standard
  // error as well, after it: the project is saved all the same.
  err << "Created Project File : " << job->output << '\n';
  if (const std::string leftOut = images.DataLeftOutText(); !leftOut.empty()) {
    err << "tamselgp-cli project make: " << leftOut << '\n';
  }
  return Finish(images);
}

}  // namespace tamselgp::cli
