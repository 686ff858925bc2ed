// firmware pack and firmware info: writing a programmer firmware file from a firmware image, and checking
// a firmware file the way the station's start-up does.
#include "firmware_tool.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "fileio/atomic_file.h"
#include "fileio/regular_file.h"
#include "fileio/utf8_path.h"
#include "link/firmware_file.h"
#include "link/firmware_packer.h"
#include "platform/mt_random.h"
#include "text/hex_text.h"

namespace tamselgp::cli {
namespace {

// The synopsis every usage error below repeats after its reason; it is the same text as the
// firmware entry of the command list.
constexpr const char* kSynopsis = "pack IMAGE -o FILE | info FILE";

// Nothing is read or written once this runs, so the exit is kExitUsage (2).
int UsageError(std::ostream& err, const std::string& error) {
  err << "tamselgp-cli firmware: " << error << "\nusage: tamselgp-cli firmware " << kSynopsis << '\n';
  return kExitUsage;
}

/// The image file, read up to one byte more than a firmware file carries; nothing (after the reason on
/// `err`) when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadImage(const std::string& path, std::ostream& err) {
  const fileio::RegularFile opened = fileio::OpenRegularFile(fileio::PathFromUtf8(path));
  if (!opened.file) {
    err << "tamselgp-cli: cannot read '" << path << "': " << opened.error << '\n';
    return std::nullopt;
  }
  // One byte more than a firmware file carries, so an over-long image comes back with
  // kFirmwareMaxPayload + 1 bytes without reading the rest of the file, and Pack refuses it.
  std::vector<std::uint8_t> image(link::kFirmwareMaxPayload + 1);
  // Shrinks to the bytes actually read; an empty file gives an empty vector, which Pack also
  // refuses.
  image.resize(std::fread(image.data(), 1, image.size(), opened.file.get()));
  // A short fread count means either end of file or a read error; only the error flag tells them
  // apart, and only the error is a failure.
  if (std::ferror(opened.file.get()) != 0) {
    err << "tamselgp-cli: cannot read '" << path << "'\n";
    return std::nullopt;
  }
  return image;
}

int Pack(const std::string& imagePath, const std::string& output, std::ostream& out, std::ostream& err) {
  const std::optional<std::vector<std::uint8_t>> image = ReadImage(imagePath, err);
  if (!image) return kExitFailure;
  // Together with ReadImage's buffer, this bounds the image to 1 through kFirmwareMaxPayload bytes
  // before anything is packed or written.
  if (image->empty() || image->size() > link::kFirmwareMaxPayload) {
    err << "tamselgp-cli: '" << imagePath << "' "
        << (image->empty()
                ? "is empty"
                : "is longer than the " + std::to_string(link::kFirmwareMaxPayload) + " bytes a firmware file carries")
        << "; nothing written\n";
    return kExitFailure;
  }
  // Seeded from the clock, so each pack writes new random filler and two packs of one image
  // differ.
  platform::MtRandom random;
  random.SeedFromClock();
  const std::vector<std::uint8_t> file = *link::PackFirmware(*image, random);
  // Write and Commit must both succeed; when Write fails, Commit is skipped and target.Error()
  // gives the reason.
  fileio::AtomicFile target(fileio::PathFromUtf8(output));
  if (!target.Write(file.data(), file.size()) || !target.Commit()) {
    err << "tamselgp-cli: " << target.Error() << '\n';
    return kExitFailure;
  }
  // The end and block count are worked out again from the image size for the summary line; they
  // are not read back from the written file.
  const std::uint16_t end = link::FirmwareEndFor(image->size());
  const int blocks = link::FirmwareBlockTotal(end);
  out << output << ": " << image->size() << " image bytes, end " << end << ", " << blocks
      << (blocks == 1 ? " block, " : " blocks, ") << file.size() << " bytes\n";
  return kExitOk;
}

/// The tag as text, every byte outside printable ASCII as \xNN.
std::string Printable(const std::string& tag) {
  std::string shown;
  for (const char c : tag) {
    // Bytes 0x20 through 0x7E stay as they are; any other byte, say 0x01, is shown as "\x"
    // followed by two hex digits.
    const auto byte = static_cast<unsigned char>(c);
    shown += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : "\\x" + text::HexText(byte, 2);
  }
  return shown;
}

int Info(const std::string& path, std::ostream& out, std::ostream& err) {
  auto firmware = std::make_unique<link::FirmwareImage>();
  const link::FirmwareCheck check = link::LoadFirmwareFile(fileio::PathFromUtf8(path), *firmware);
  // Only an unreadable file stops before the report; every other verdict prints all the fields,
  // then decides the exit code.
  if (check.verdict == link::FirmwareVerdict::Unreadable) {
    err << "tamselgp-cli: " << check.refusal << '\n';
    return kExitFailure;
  }
  // The size is marked "or more" once it passes kFirmwareImageSize.
  out << "size: " << check.fileSize << (check.fileSize > link::kFirmwareImageSize ? " or more" : "") << '\n'
      << "tag: " << Printable(check.tag) << '\n'
      << "end: " << check.end << '\n'
      << "payload length: " << check.payloadLength << '\n'
      << "blocks: " << check.blockTotal << '\n'
      << "sum: 0x" << text::HexText(check.storedSum, 8) << " (computed 0x" << text::HexText(check.computedSum, 8)
      << ")\n"
      << "verdict: " << link::FirmwareVerdictName(check.verdict) << '\n';
  if (check.verdict == link::FirmwareVerdict::Accepted) return kExitOk;
  // A refusal text from the check wins; without one, the message is made from the path and the
  // verdict's name.
  err << "tamselgp-cli: "
      << (check.refusal.empty() ? "'" + path + "': " + std::string(link::FirmwareVerdictName(check.verdict)) +
                                      "; the station ignores the file"
                                : check.refusal)
      << '\n';
  return kExitFailure;
}

}  // namespace

int RunFirmwareCommand(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  // The first word picks the subcommand: "info" needs exactly one further word that does not begin
  // with '-', and any word other than "info" or "pack" is refused.
  if (args.empty()) return UsageError(err, "pack or info expected");
  if (args[0] == "info") {
    if (args.size() != 2 || args[1].starts_with("-")) return UsageError(err, "info takes one FILE");
    return Info(std::string(args[1]), out, err);
  }
  if (args[0] != "pack") return UsageError(err, "unknown firmware command '" + std::string(args[0]) + "'");
  std::optional<std::string> image;
  std::optional<std::string> output;
  // "-o" takes the next word and is accepted once; the first word not starting with '-' is the
  // image. A second image, a second "-o", a trailing "-o", a lone "-" or any other dash word is a
  // bad argument, so "pack fw.bin -o out.FWR" packs fw.bin into out.FWR.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size() && !output) {
      output = std::string(args[++i]);
    } else if (!args[i].starts_with("-") && !image) {
      image = std::string(args[i]);
    } else {
      return UsageError(err, "bad argument '" + std::string(args[i]) + "'");
    }
  }
  // With only one of the two given, as in "pack fw.bin", this is a usage error and nothing is
  // read.
  if (!image || !output) return UsageError(err, "pack needs IMAGE and -o FILE");
  return Pack(*image, *output, out, err);
}

}  // namespace tamselgp::cli
