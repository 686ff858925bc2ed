// checksum and convert: object files loaded into the station's images by the image layer's load, placed
// as the window's loading commands place them, then the checksums printed or an area saved by the
// workspace's save. project make loads with the workspace's own operations, which also set what the
// project's settings are read from.
#include "image_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "checksum_lines.h"
#include "exit_codes.h"
#include "headless_station.h"
#include "image/area_sums.h"
#include "image/object_format.h"
#include "image/object_load.h"
#include "text/ascii_text.h"
#include "text/number_text.h"

namespace tamselgp::cli {
namespace {

using app::Area;

struct ImageJob {
  std::string chip;
  std::optional<std::uint32_t> offset;  // where a binary main file lands
  bool crc{true};
  Area area{Area::Main};
  std::vector<std::string> mainFiles;  // the first as the first load, the others as load more
  std::vector<std::string> dataFiles;
  std::vector<std::string> extFiles;
  std::string output;
};

struct Usage {
  std::string error;
};

std::optional<Area> ParseArea(std::string_view text) {
  if (text == "main") return Area::Main;
  if (text == "data") return Area::Data;
  if (text == "ext") return Area::Ext;
  return std::nullopt;
}

// A bad value is a usage error found before anything is loaded, whether or not a file uses it.
std::string CheckValues(const std::optional<std::string>& offsetText, const std::optional<std::string>& areaText) {
  if (offsetText && !text::ParseNumberText(*offsetText)) {
    return "bad --offset: " + text::InvalidIntegerText(*offsetText);
  }
  if (areaText && !ParseArea(*areaText)) return "bad --area '" + *areaText + "' (main, data or ext)";
  return {};
}

enum class JobKind { Checksum, Convert, Project };

// Parses the options the commands share: `checksum` and `project make` take --more, --data, --ext and
// --no-crc, `convert` takes --area, `convert` and `project make` take -o.
std::optional<ImageJob> ParseJob(std::span<const std::string_view> args, JobKind kind, std::string& error) {
  const bool loads = kind != JobKind::Convert;
  const bool writes = kind != JobKind::Checksum;
  ImageJob job;
  std::vector<std::string> inputs;
  std::optional<std::string> offsetText;
  std::optional<std::string> areaText;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return std::string(args[++i]);
    };
    std::optional<std::string> given;
    if (arg == "--chip" && (given = value())) {
      job.chip = *given;
    } else if (arg == "--offset" && (given = value())) {
      offsetText = given;
    } else if (loads && arg == "--no-crc") {
      job.crc = false;
    } else if (loads && arg == "--more" && (given = value())) {
      inputs.push_back(*given);
    } else if (loads && arg == "--data" && (given = value())) {
      job.dataFiles.push_back(*given);
    } else if (loads && arg == "--ext" && (given = value())) {
      job.extFiles.push_back(*given);
    } else if (kind == JobKind::Convert && arg == "--area" && (given = value())) {
      areaText = given;
    } else if (writes && arg == "-o" && (given = value())) {
      job.output = *given;
    } else if (!arg.starts_with("-") || arg == "-") {
      inputs.push_back(std::string(arg));
    } else {
      error = "bad option '" + std::string(arg) + "'";
      return std::nullopt;
    }
  }
  if (job.chip.empty()) error = "--chip PART is required";
  if (writes && job.output.empty()) error = "-o OUT is required";
  if (inputs.empty()) error = "no input file";
  if (error.empty()) error = CheckValues(offsetText, areaText);
  if (!error.empty()) return std::nullopt;
  // The offset dialog's own reading of its edit.
  if (offsetText) job.offset = text::ParseNumberText(*offsetText);
  if (areaText) job.area = *ParseArea(*areaText);
  if (kind != JobKind::Convert || job.area == Area::Main) {
    job.mainFiles = inputs;
  } else {
    (job.area == Area::Data ? job.dataFiles : job.extFiles) = inputs;
  }
  return job;
}

bool AllReadable(const ImageJob& job, std::ostream& err) {
  bool readable = true;
  for (const auto* files : {&job.mainFiles, &job.dataFiles, &job.extFiles}) {
    for (const std::string& file : *files) readable = CheckReadable(file, err) && readable;
  }
  return readable;
}

image::VerifySumKind VerifySumOf(const ImageJob& job) {
  return job.crc ? image::VerifySumKind::Crc32 : image::VerifySumKind::Sum32;
}

// What the command's own loads met, for the exit status; the station's boxes (a save that failed) count too.
struct LoadTally {
  bool badLines{false};
  bool failure{false};
};

// The report's bad lines and read failure on standard error, in the words of the window's boxes; reading
// went on past every bad line.
void TellProblems(const image::ObjectLoadReport& report, std::ostream& err, LoadTally& tally) {
  for (const image::BadLine& bad : report.badLines) err << image::LineErrorText(bad.line, bad.code) << '\n';
  tally.badLines = tally.badLines || !report.badLines.empty();
  if (report.failure) {
    err << *report.failure << '\n';
    tally.failure = true;
  }
}

// Loads the job's files into the station's images where the window's loading commands put them (FILE as
// the first load, each --more as load more, then the data and ext loads); `lines` gets the lines the
// pane shows for them: each main file with the sums of every area the chip has, each data or ext file
// with its area's sums.
void LoadFiles(app::Station& station, const ImageJob& job, std::vector<std::string>& lines, LoadTally& tally,
               std::ostream& err) {
  const app::ImageWorkspace& workspace = station.Workspace();
  const image::ImageAreas areas = workspace.Areas();
  const image::VerifySumKind kind = VerifySumOf(job);
  auto load = [&](const std::string& file, Area area) {
    const image::ObjectLoadReport report =
        image::LoadObjectFile(file, station.Images, areas, workspace.LoadTargetOf(area, job.offset));
    TellProblems(report, err, tally);
    return report;
  };
  auto dataSums = [&] {
    if (areas.data.present) AppendAreaSumLines(lines, "Data Flash", workspace.SumsOf(Area::Data, kind));
  };
  auto extSums = [&] {
    if (areas.ext.present) AppendAreaSumLines(lines, "Ext. Flash", workspace.SumsOf(Area::Ext, kind));
  };
  for (std::size_t i = 0; i < job.mainFiles.size(); ++i) {
    if (i == 0) image::ClearImages(station.Images);
    AppendFileLines(lines, load(job.mainFiles[i], Area::Main));
    AppendMainSumLines(lines, areas.main, workspace.SumsOf(Area::Main, kind));
    dataSums();
    extSums();
  }
  for (const std::string& file : job.dataFiles) {
    load(file, Area::Data);
    dataSums();
  }
  for (const std::string& file : job.extFiles) {
    load(file, Area::Ext);
    extSums();
  }
}

// Selects the chip and checks that every file can be read; kExitOk when the command can go on.
int Prepare(HeadlessStation& headless, const ImageJob& job, std::ostream& err) {
  if (!headless.Core().SelectChip(job.chip)) {
    err << "tamselgp-cli: unknown part number '" << job.chip << "' (not in the chip table)\n";
    return kExitFailure;
  }
  return AllReadable(job, err) ? kExitOk : kExitFailure;
}

bool Failed(const HeadlessStation& headless, const LoadTally& tally) {
  return tally.failure || headless.FailureSeen();
}

int Finish(const HeadlessStation& headless, const LoadTally& tally) {
  if (Failed(headless, tally)) return kExitFailure;
  return tally.badLines || headless.LineErrorSeen() ? kExitLineErrors : kExitOk;
}

std::optional<app::SaveFormat> SaveFormatOf(const std::string& path) {
  const std::string extension = text::UpperAscii(image::ExtensionOf(path));
  if (extension == ".BIN") return app::SaveFormat::Binary;
  if (extension == ".HEX") return app::SaveFormat::IntelHex;
  if (extension == ".MOT") return app::SaveFormat::SRecord;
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
  const std::optional<ImageJob> job = ParseJob(args, JobKind::Checksum, error);
  if (!job) return UsageError(err, "checksum", error, kChecksumSynopsis);
  HeadlessStation headless(err);
  if (const int status = Prepare(headless, *job, err); status != kExitOk) return status;
  std::vector<std::string> lines;
  LoadTally tally;
  LoadFiles(headless.Core(), *job, lines, tally, err);
  if (Failed(headless, tally)) return kExitFailure;
  for (const std::string& line : lines) out << line << '\n';
  return Finish(headless, tally);
}

int RunConvertCommand(std::span<const std::string_view> args, std::ostream&, std::ostream& err) {
  std::string error;
  const std::optional<ImageJob> job = ParseJob(args, JobKind::Convert, error);
  if (!job) return UsageError(err, "convert", error, kConvertSynopsis);
  const std::optional<app::SaveFormat> format = SaveFormatOf(job->output);
  if (!format) return UsageError(err, "convert", "OUT must end in .bin, .hex or .mot", kConvertSynopsis);
  HeadlessStation headless(err);
  if (const int status = Prepare(headless, *job, err); status != kExitOk) return status;
  std::vector<std::string> unprinted;
  LoadTally tally;
  LoadFiles(headless.Core(), *job, unprinted, tally, err);
  if (Failed(headless, tally)) return kExitFailure;
  // The tool saves what it was asked to load, also when only a data or ext file was given.
  headless.Core().Workspace().SaveArea(job->area, job->output, *format);
  return Finish(headless, tally);
}

int RunProjectMakeCommand(std::span<const std::string_view> args, std::ostream&, std::ostream& err) {
  std::string error;
  const std::optional<ImageJob> job = ParseJob(args, JobKind::Project, error);
  if (!job) return UsageError(err, "project make", error, kProjectMakeSynopsis);
  HeadlessStation headless(err);
  if (const int status = Prepare(headless, *job, err); status != kExitOk) return status;
  app::Station& station = headless.Core();
  // The workspace's loads, as the window's: besides the images and sums they set the object's name and
  // file sum and the area boxes, and the CRC choice is the settings' too, all of which the project keeps.
  app::ImageWorkspace& workspace = station.Workspace();
  workspace.ChooseVerifySum(VerifySumOf(*job));
  for (std::size_t i = 0; i < job->mainFiles.size(); ++i) {
    workspace.LoadMainFile(job->mainFiles[i], i == 0 ? app::LoadMode::First : app::LoadMode::More, job->offset);
  }
  for (const std::string& file : job->dataFiles) workspace.LoadAreaFile(Area::Data, file);
  for (const std::string& file : job->extFiles) workspace.LoadAreaFile(Area::Ext, file);
  if (headless.FailureSeen()) return kExitFailure;
  // As the window's save command does: the settings as the controls hold them (their defaults here).
  if (!station.CollectSettings() || !station.SaveProject(job->output)) return kExitFailure;
  // Saved all the same; the pane's warning is not printed by this command, so it goes to standard error.
  if (const std::string leftOut = station.ProjectDataLeftOutText(); !leftOut.empty()) {
    err << "tamselgp-cli project make: " << leftOut << '\n';
  }
  return Finish(headless, {});
}

}  // namespace tamselgp::cli
