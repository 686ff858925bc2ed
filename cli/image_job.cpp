// The command lines of checksum, convert and project make.
#include "image_job.h"

#include "text/number_text.h"

namespace tamselgp::cli {
namespace {

using image::ImageKind;

// Only these three exact lowercase words are accepted; any other spelling gives nothing, which
// CheckValues turns into a usage error.
std::optional<ImageKind> ParseArea(std::string_view text) {
  if (text == "main") return ImageKind::Main;
  if (text == "data") return ImageKind::Data;
  if (text == "ext") return ImageKind::Ext;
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

}  // namespace

std::optional<ImageJob> ParseImageJob(std::span<const std::string_view> args, JobKind kind, std::string& error) {
  // checksum and project make take the extra file lists and --no-crc; convert and project make
  // write, so only they take and require -o.
  const bool loads = kind != JobKind::Convert;
  const bool writes = kind != JobKind::Checksum;
  ImageJob job;
  std::vector<std::string> inputs;
  std::optional<std::string> offsetText;
  std::optional<std::string> areaText;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes the next argument as the option's value and moves i past it; when the option is last,
    // its branch fails and it ends in the bad-option branch.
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
  // Each later check overwrites the error, so the last wins: with neither --chip nor any input,
  // the message is "no input file".
  if (job.chip.empty()) error = "--chip PART is required";
  if (writes && job.output.empty()) error = "-o OUT is required";
  if (inputs.empty()) error = "no input file";
  if (error.empty()) error = CheckValues(offsetText, areaText);
  if (!error.empty()) return std::nullopt;
  // The offset dialog's own reading of its edit.
  if (offsetText) job.offset = text::ParseNumberText(*offsetText);
  if (areaText) job.area = *ParseArea(*areaText);
  // Convert puts its inputs in the area it saves: --area data a.hex -o d.bin gives dataFiles
  // {a.hex} and no main file.
  if (kind != JobKind::Convert || job.area == ImageKind::Main) {
    job.mainFiles = inputs;
  } else {
    (job.area == ImageKind::Data ? job.dataFiles : job.extFiles) = inputs;
  }
  return job;
}

}  // namespace tamselgp::cli
