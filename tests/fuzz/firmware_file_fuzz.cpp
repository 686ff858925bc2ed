// Firmware files: LoadFirmwareFile on the input as a file. The verdict and the image agree: Ready exactly
// for an accepted file, whose payload and block count fit what an upgrade sends; a refusal says why.
//
// Input: byte 0 bit 0 seals the file, the rest is the file. A sealed file gets the sum of its bytes where
// its header says the sum stands, so that mutated headers and payloads pass the sum check.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "fuzz_support.h"
#include "link/firmware_file.h"

namespace {

using tamselgp::fuzz::Require;
namespace link = tamselgp::link;

bool Silent(link::FirmwareVerdict verdict) {
  return verdict == link::FirmwareVerdict::Accepted || verdict == link::FirmwareVerdict::WrongTag ||
         verdict == link::FirmwareVerdict::WrongSum;
}

void Seal(std::vector<std::uint8_t>& file) {
  auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8); };
  if (file.size() < link::kFirmwarePayloadOffset) return;
  const std::uint16_t payload = word(link::kFirmwarePayloadLengthOffset) ^ word(link::kFirmwareWordMaskOffset);
  const std::size_t at =
      link::kFirmwarePayloadOffset + link::StoredPayloadLength(payload) + link::kFirmwareTrailerLength;
  if (file.size() < at + link::kFirmwareSumLength) return;
  const std::uint32_t sum = std::accumulate(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at), 0u);
  for (std::size_t i = 0; i < link::kFirmwareSumLength; ++i) file[at + i] = static_cast<std::uint8_t>(sum >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tamselgp::fuzz::InputFile file(".FWR");
  static link::FirmwareImage firmware;
  if (size == 0) return 0;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) Seal(bytes);
  size = bytes.size();
  firmware.Ready = true;  // a refused file must clear it
  const link::FirmwareCheck check = link::LoadFirmwareFile(file.Holding(bytes), firmware);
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
