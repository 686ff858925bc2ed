/*
 * Exports the chip table as CSV, one row per entry, each built from the descriptor the station
 * would hold after choosing that entry. DescribeChipEntry replays start values, selection and
 * apply step on a fresh descriptor, so rows show what the size and apply rules derive rather than
 * stored data. WriteChipCsv walks every position in table order. WriteChipCsvForPart walks only
 * the positions FindChipEntries reports, so a part number listed twice gives two rows.
 */
#include "chip/chip_csv.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "chip/chip_apply.h"
#include "chip/chip_selection.h"
#include "chip/chip_table.h"
#include "model/program_settings.h"
#include "text/hex_text.h"

namespace tamselgp::chip {

namespace {

std::string Hex(std::uint32_t value, int digits) {
  return "0x" + text::HexText(value, digits);
}

std::string Code(std::uint8_t value) {
  return Hex(value, 2);
}
std::string Address(std::uint32_t value) {
  return Hex(value, 8);
}

// Guards ChipCsvRow, which indexes the table directly.
bool IsTableEntry(std::size_t seriesPos, std::size_t partPos) {
  const std::span<const ChipSeries> table = ChipTable();
  return seriesPos < table.size() && partPos < table[seriesPos].parts.size();
}

void WriteRows(std::ostream& out, const std::vector<ChipEntryPosition>& entries) {
  out << ChipCsvHeader() << '\n';
  for (const ChipEntryPosition& entry : entries) {
    out << ChipCsvRow(entry.seriesPos, entry.partPos, DescribeChipEntry(entry.seriesPos, entry.partPos)) << '\n';
  }
}

}  // namespace

ChipDescriptor DescribeChipEntry(std::size_t seriesPos, std::size_t partPos) {
  ChipDescriptor descriptor;
  SetChipStartValues(descriptor);
  // An invalid position returns the start values without the apply step, so MainFlashEnd stays
  // 0xFFFFFFFF.
  if (!SelectChipEntry(descriptor, {seriesPos, partPos})) {
    return descriptor;
  }
  // Throwaway settings: the apply step needs them, but only the descriptor goes into the row.
  model::ProgramSettings settings;
  ApplyChip(descriptor, settings);
  return descriptor;
}

std::string ChipCsvHeader() {
  return "series_pos,series_name,series_code,part_pos,part_number,main_kb,data_kb,ext_units,main_start,main_end,"
         "data_start,data_end,ext_start,ext_end,fixed_3v,chip_word_a,chip_word_b,group_code";
}

std::string ChipCsvRow(std::size_t seriesPos, std::size_t partPos, const ChipDescriptor& d) {
  if (!IsTableEntry(seriesPos, partPos)) {
    return {};
  }
  const ChipSeries& series = ChipTable()[seriesPos];
  // Eighteen fields in the same order as the eighteen header columns; a new column needs both
  // changed.
  const std::array<std::string, 18> fields{
      std::to_string(seriesPos),
      std::string(series.name),
      Code(series.code),
      std::to_string(partPos),
      std::string(series.parts[partPos]),
      std::to_string(d.MainFlashKB),
      std::to_string(d.DataFlashKB),
      std::to_string(d.ExtFlashUnits),
      Address(d.MainFlashStart),
      Address(d.MainFlashEnd),
      Address(d.DataFlashStart),
      Address(d.DataFlashEnd),
      Address(d.ExtFlashStart),
      Address(d.ExtFlashEnd),
      std::to_string(d.Fixed3V),
      std::to_string(d.ChipWordA),
      std::to_string(d.ChipWordB),
      std::to_string(d.GroupCode),
  };
  // Fields are joined with commas and never quoted, which works only while no series name or part
  // number contains a comma.
  std::string row;
  for (const std::string& field : fields) {
    if (!row.empty()) {
      row.push_back(',');
    }
    row += field;
  }
  return row;
}

std::size_t WriteChipCsv(std::ostream& out) {
  std::vector<ChipEntryPosition> entries;
  const std::span<const ChipSeries> table = ChipTable();
  for (std::size_t s = 0; s < table.size(); ++s) {
    for (std::size_t p = 0; p < table[s].parts.size(); ++p) {
      entries.push_back({s, p});
    }
  }
  WriteRows(out, entries);
  return entries.size();
}

std::size_t WriteChipCsvForPart(std::ostream& out, std::string_view partNumber) {
  const std::vector<ChipEntryPosition> entries = FindChipEntries(partNumber);
  WriteRows(out, entries);
  return entries.size();
}

}  // namespace tamselgp::chip
