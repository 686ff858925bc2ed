#pragma once

// The chip's sums of its areas, as a verification or checksums reply carries them, held against the sums
// of the images the station sent: the station's own sums are the last word, whatever a unit's flags say.

#include <cstdint>
#include <string>
#include <string_view>

#include "operations/operation_handlers.h"

namespace tamselgp::operations {

/// "<area> CheckSum Error,Chip=0x<chip>,Buffer=0x<buffer>!", eight hex digits each.
std::string SumMismatchLine(std::string_view area, std::uint32_t chip, std::uint32_t buffer);

/// The area bits (link::kReplyAreaMain ...) of the areas the station compares whose sum in the reply (a
/// verify-all or checksums reply, bytes 10 to 21) differs from the station's sum of the image: the main
/// flash always, the extended and the data flash when the settings program them and the chip has them.
std::uint8_t SumMismatches(const EngineCore& engine, const ReplyData& reply);

/// The lines of a failed verification of all areas: per area its mismatch (a failure line with both sums)
/// or its success, the extended and data flash only when the settings program them.
void ReportVerifyAreas(EngineCore& engine, int channel, const ReplyData& reply, std::uint8_t mismatches);

/// The mismatch lines (failure lines) of the areas in `mismatches`, as a checksums reply shows them.
void ReportSumMismatches(EngineCore& engine, int channel, const ReplyData& reply, std::uint8_t mismatches);

}  // namespace tamselgp::operations
