#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "chip/chip_descriptor.h"

namespace tamselgp::chip {

/// The descriptor of one chip table entry as the station holds it once that entry is chosen: start
/// values, the selection (series code, chip index, name, size step: SelectChipEntry), then the apply step
/// with fresh settings. Positions outside the table give the start values.
ChipDescriptor DescribeChipEntry(std::size_t seriesPos, std::size_t partPos);

/// "series_pos,series_name,...,group_code" (no line end).
std::string ChipCsvHeader();

/// One CSV row (no line end) for the entry at the given positions with its descriptor: codes as "0x"
/// and two upper-case hex digits, addresses as "0x" and eight, everything else decimal. Empty for
/// positions outside the table.
std::string ChipCsvRow(std::size_t seriesPos, std::size_t partPos, const ChipDescriptor& descriptor);

/// Writes the header and one row per table entry, in table order. Returns the number of rows.
std::size_t WriteChipCsv(std::ostream& out);

/// Writes the header and the rows of the entries whose part number is `partNumber`, in table order.
/// Returns the number of rows (0 for a part number not in the table).
std::size_t WriteChipCsvForPart(std::ostream& out, std::string_view partNumber);

}  // namespace tamselgp::chip
