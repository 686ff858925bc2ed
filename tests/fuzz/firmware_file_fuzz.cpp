// Firmware files: LoadFirmwareFile on the input as a file. The verdict and the image agree: Ready exactly
// for an accepted file, whose payload and block count fit what an upgrade sends; a refusal says why.
#include <cstdint>

#include "fuzz_support.h"
#include "link/firmware_file.h"

namespace {

using tamselgp::fuzz::Require;
namespace link = tamselgp::link;

bool Silent(link::FirmwareVerdict verdict) {
  return verdict == link::FirmwareVerdict::Accepted || verdict == link::FirmwareVerdict::WrongTag ||
         verdict == link::FirmwareVerdict::WrongSum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tamselgp::fuzz::InputFile file(".FWR");
  static link::FirmwareImage firmware;
  firmware.Ready = true;  // a refused file must clear it
  const link::FirmwareCheck check = link::LoadFirmwareFile(file.Holding({data, size}), firmware);
  const bool accepted = check.verdict == link::FirmwareVerdict::Accepted;
  Require(firmware.Ready == accepted, "Ready is set exactly for an accepted file");
  Require(check.fileSize == std::min<std::size_t>(size, link::kFirmwareImageSize + 1), "the size read is the file's");
  Require(check.refusal.empty() == Silent(check.verdict), "a refusal is reported, the silent verdicts are not");
  Require(!link::FirmwareVerdictName(check.verdict).empty(), "every verdict has a name");
  if (!accepted) return 0;
  Require(firmware.PayloadLength <= link::kFirmwareMaxPayload, "an accepted payload fits the image");
  Require(link::StoredPayloadLength(firmware.PayloadLength) + link::kFirmwareLayoutBytes <= size,
          "an accepted file holds its whole layout");
  Require(check.blockTotal >= 1 && check.blockTotal <= 32, "an accepted end needs 1 to 32 blocks");
  return 0;
}
