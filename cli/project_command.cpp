// project info: the project reader and the apply step of its configuration block, without a station, so
// an engineer or a script can see what a .PQX file holds before a production run opens it.
#include "project_command.h"

#include <string>

#include "exit_codes.h"
#include "fileio/utf8_path.h"
#include "image/project_file.h"
#include "image_commands.h"
#include "link/project_check.h"
#include "link/project_config.h"
#include "text/hex_text.h"

namespace tamselgp::cli {
namespace {

// Prefixes "0x" to the digits text::HexText gives for the width; callers pass 2, 4 or 8 by field
// size.
std::string Hex(std::uint32_t value, int digits) {
  return "0x" + text::HexText(value, digits);
}

// Prints a window's first and last address, the last being start + bytes - 1 cut to 32 bits: start
// 0x00100000 with 1024 bytes gives 0x00100000-0x001003FF. bytes is 64-bit so callers can multiply
// kilobytes or units first.
std::string Window(std::uint32_t start, std::uint64_t bytes) {
  return Hex(start, 8) + "-" + Hex(static_cast<std::uint32_t>(start + bytes - 1), 8);
}

/// The restored configuration: what the open flow's apply step takes from the block.
struct Restored {
  // Filled by link::ApplyProjectConfig, to which Info passes these five members in this
  // declaration order; the printers read settings, chip and optionByte from here.
  chip::ChipDescriptor chip;
  chip::ChipConfigBlock config;
  model::ProgramSettings settings;
  image::ImageSums sums;
  std::uint8_t optionByte{0};
};

/// The header's fields, but the quantity limit the station uses: the apply step takes the block's over the
/// header's.
void PrintHeader(std::ostream& out, const image::ProjectContent& content, const Restored& restored) {
  // Main size is whole KiB by integer division (262144 bytes gives 256 KiB); data and ext windows
  // come from their KiB and 256-byte-unit counts, so 16 ext units make a 4096-byte window.
  const image::ProjectHeader& h = content.Header;
  out << "model: " << int{h.ModelCode} << ' ' << h.ModelName << '\n'
      << "chip: " << h.ChipName << '\n'
      << "series code: " << Hex(h.SeriesCode, 2) << '\n'
      << "chip index: " << int{h.ChipIndex} << '\n'
      << "object file: " << h.ObjectFileName << '\n'
      << "main: " << h.MainBytes / 1024 << " KiB from image index " << Hex(content.MainIndex, 8) << ", window "
      << Window(h.MainFlashStart, h.MainBytes) << '\n'
      << "data: " << h.DataFlashKB << " KiB, window " << Window(h.DataFlashStart, std::uint64_t{h.DataFlashKB} * 1024)
      << ", " << content.Data.size() << " bytes stored\n"
      << "ext: " << h.ExtFlashUnits << " units of 256 bytes, window "
      << Window(h.ExtFlashStart, std::uint64_t{h.ExtFlashUnits} * 256) << '\n'
      << "project flags: " << Hex(h.ProjectFlags, 2) << '\n'
      << "quantity limit: " << restored.settings.QuantityLimit << '\n'
      << "serial step: " << Hex(h.SerialStep, 2) << '\n';
}

void PrintSettings(std::ostream& out, const Restored& r) {
  const model::ProgramSettings& s = r.settings;
  // Settle times are stored in 10 ms steps and chip insert and remove times in 30 ms ticks:
  // PowerOnSettle 5 prints 50 ms, ChipInsertTicks 4 prints 120 ms. int{} makes a byte-sized field
  // print as a number.
  out << "power flags: " << Hex(s.PowerFlags, 2) << '\n'
      << "interface flags: " << Hex(s.InterfaceFlags, 2) << '\n'
      << "area flags: " << Hex(s.AreaFlags, 2) << '\n'
      << "area summary: " << Hex(s.AreaSummary, 2) << '\n'
      << "power-on settle: " << s.PowerOnSettle * 10 << " ms\n"
      << "power-off settle: " << s.PowerOffSettle * 10 << " ms\n"
      << "clock index: " << int{s.ClockIndex} << '\n'
      << "cpu clock index: " << int{s.CpuClockIndex} << '\n'
      << "auto detect: " << int{s.AutoDetectMode} << '\n'
      << "chip insert settle: " << s.ChipInsertTicks * 30 << " ms\n"
      << "chip remove confirm: " << s.ChipRemoveTicks * 30 << " ms\n"
      << "serial flags: " << Hex(s.SerialFlags, 2) << '\n'
      << "serial length: " << int{s.SerialLength} << '\n'
      << "serial number: " << Hex(s.SerialNumber, 8) << '\n'
      << "serial address: " << Hex(s.SerialAddress, 8) << '\n'
      << "option byte: " << Hex(r.optionByte, 2) << '\n'
      << "protection byte: " << Hex(r.chip.ProtectionByte, 2) << '\n';
}

void PrintSums(std::ostream& out, const image::ProjectHeader& h) {
  // These are the header's sums, not the sums the apply step wrote into Restored; the config sums
  // are header fields of their own.
  const image::ImageSums& s = h.Sums;
  out << "main sums: binary " << Hex(s.MainBinarySum, 4) << ", maker " << Hex(s.MainMakerSum, 4) << ", verify "
      << Hex(s.MainVerifySum, 8) << '\n'
      << "data sums: binary " << Hex(s.DataBinarySum, 4) << ", maker " << Hex(s.DataMakerSum, 4) << ", verify "
      << Hex(s.DataVerifySum, 8) << '\n'
      << "ext sums: binary " << Hex(s.ExtBinarySum, 4) << ", maker " << Hex(s.ExtMakerSum, 4) << ", verify "
      << Hex(s.ExtVerifySum, 8) << '\n'
      << "config sums: binary " << Hex(h.ConfigBinarySum, 4) << ", maker " << Hex(h.ConfigMakerSum, 4) << '\n';
}

int Info(const std::string& path, std::ostream& out, std::ostream& err) {
  // ReadSoundProject reports open and read failures; any read that yields content is listed,
  // starting with its result code and message, and the command exits with kExitOk.
  const std::optional<image::ProjectRead> sound = ReadSoundProject(path, "project", err);
  if (!sound) return kExitFailure;
  const image::ProjectRead& read = *sound;
  Restored restored;
  // Applied before printing, so the quantity limit and settings shown are those the station would
  // restore.
  link::ApplyProjectConfig(read.content->Config,
                           {restored.chip, restored.config, restored.settings, restored.sums, restored.optionByte});
  out << "result: " << read.result << ' ' << image::ProjectResultMessage(read.result) << '\n';
  PrintHeader(out, *read.content, restored);
  PrintSettings(out, restored);
  PrintSums(out, read.content->Header);
  return kExitOk;
}

}  // namespace

std::optional<image::ProjectRead> ReadSoundProject(const std::string& path, std::string_view command,
                                                   std::ostream& err) {
  image::ProjectRead read = link::ReadCheckedProject(fileio::PathFromUtf8(path));  // as the station's open reads it
  // An open error means the file was never read; a read without content was read but refused, and
  // is reported with its result code, message and detail. command names the subcommand in each
  // message.
  if (!read.openError.empty()) {
    err << "tamselgp-cli " << command << ": cannot open '" << path << "': " << read.openError << '\n';
    return std::nullopt;
  }
  if (!read.content) {
    err << "tamselgp-cli " << command << ": '" << path << "': " << image::ProjectResultMessage(read.result)
        << " (result " << read.result << ": " << read.detail << ")\n";
    return std::nullopt;
  }
  return read;
}

int RunProjectCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  // info takes exactly one argument not starting with "-", so extra arguments or an option print
  // the usage; make hands everything after the word to RunProjectMakeCommand.
  if (args.size() == 2 && args[0] == "info" && !args[1].starts_with("-")) return Info(std::string(args[1]), out, err);
  if (!args.empty() && args[0] == "make") return RunProjectMakeCommand(args.subspan(1), out, err);
  err << "usage: tamselgp-cli project info FILE.PQX\n"
         "       tamselgp-cli project make --chip PART FILE [--more FILE]... [--data FILE] [--ext FILE] -o OUT.PQX\n";
  return kExitUsage;
}

}  // namespace tamselgp::cli
