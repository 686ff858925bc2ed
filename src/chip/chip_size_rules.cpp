/*
 * Derives a chosen part's flash sizes and address windows from the series code and single
 * characters of its part number. SizeChip splits on bit 7 of the series code. For RH850 the series
 * code selects a rule whose main-flash function may return nothing, leaving MainFlashKB as it was;
 * data and extended flash always get the family's fixed start addresses. For RA the prefix picks
 * the group code and data size, the ninth character picks the main size, and the extended flash is
 * cleared. Both paths clear Fixed3V first, so a previous chip's flag never survives a new
 * selection.
 */
#include "chip/chip_size_rules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tamselgp::chip {

namespace {

constexpr std::uint8_t kCodeD1X = 0x00;
constexpr std::uint8_t kCodeF1L = 0x02;
constexpr std::uint8_t kCodeF1Kx = 0x04;
constexpr std::uint8_t kCodeF1KHx = 0x08;

// Extended flash spans 0x01000000..0x01007FFF: 128 units of 256 bytes.
constexpr std::uint32_t kRH850ExtFlashStart = 0x01000000;
constexpr std::uint16_t kRH850ExtFlashUnits = 128;  // 32 KiB
constexpr std::uint32_t kRH850DataFlashStart = 0xFF200000;
constexpr std::uint32_t kRADataFlashStart = 0x40100000;
constexpr std::uint32_t kBytesPerKiB = 1024;
constexpr std::uint32_t kExtUnitBytes = 256;

// Character at a 1-based position, or '\0' ("any other character") past the end.
char CharAt(std::string_view text, std::size_t position) {
  // Example: position 9 of "R7F7010233xxx" is '3'; position 0 or 14 gives '\0'.
  return position >= 1 && position <= text.size() ? text[position - 1] : '\0';
}

std::optional<int> DigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  return std::nullopt;
}

// Last address of an area of `kib` KiB starting at `start`.
std::uint32_t AreaEnd(std::uint32_t start, std::uint32_t kib) {
  // Example: 8 KiB at 0x40100000 ends at 0x40101FFF; 64 KiB at 0xFF200000 ends at 0xFF20FFFF.
  return start + kib * kBytesPerKiB - 1;
}

// RH850/F1L main flash: row by the eighth character "0".."5", column by the ninth ("0".."9", other).
constexpr std::array<std::array<std::uint16_t, 11>, 6> kF1LMainFlash{{
    {256, 256, 512, 1024, 256, 256, 2048, 2048, 256, 384, 256},
    {512, 256, 384, 512, 768, 1024, 256, 384, 512, 768, 1024},
    {1024, 256, 384, 512, 768, 1024, 1536, 1536, 768, 1024, 1536},
    {1536, 2048, 768, 1024, 1536, 2048, 2048, 2048, 2048, 2048, 2048},
    {768, 1024, 768, 1024, 2048, 1024, 768, 1024, 1536, 2048, 2048},
    {768, 1024, 1536, 2048, 1536, 2048, 1536, 2048, 2048, 2048, 2048},
}};
constexpr std::size_t kF1LOtherColumn = 10;

struct PrefixSize {
  std::string_view prefix;
  std::uint16_t kib{0};
};

// RH850/F1Kx main flash by the first nine characters; every other part has 2048 KiB.
constexpr std::array<PrefixSize, 29> kF1KxMainFlash{{
    {"R7F701602", 768},  {"R7F701610", 768},  {"R7F701612", 768},  {"R7F701620", 768},  {"R7F701622", 768},
    {"R7F701603", 1024}, {"R7F701557", 1024}, {"R7F701611", 1024}, {"R7F701613", 1024}, {"R7F701573", 1024},
    {"R7F701621", 1024}, {"R7F701623", 1024}, {"R7F701597", 1024}, {"R7F701542", 1536}, {"R7F701546", 1536},
    {"R7F701560", 1536}, {"R7F701562", 1536}, {"R7F701566", 1536}, {"R7F701580", 1536}, {"R7F701582", 1536},
    {"R7F701586", 1536}, {"R7F701543", 2048}, {"R7F701547", 2048}, {"R7F701561", 2048}, {"R7F701563", 2048},
    {"R7F701567", 2048}, {"R7F701581", 2048}, {"R7F701583", 2048}, {"R7F701587", 2048},
}};
// Used for any part matching none of the prefixes, e.g. "R7F7015773xxx".
constexpr std::uint16_t kF1KxDefaultMainFlash = 2048;

struct LetterSize {
  char letter{'\0'};
  std::uint16_t kib{0};
};

// RA main flash by the ninth character; any other character gives 128 KiB.
constexpr std::array<LetterSize, 10> kRASizeLetters{{
    {'5', 32},
    {'7', 64},
    {'9', 128},
    {'A', 128},
    {'B', 256},
    {'C', 384},
    {'D', 512},
    {'E', 768},
    {'F', 1024},
    {'H', 2048},
}};
constexpr std::uint16_t kRADefaultMainFlash = 128;

// Position 10 of the D1X table entries is 'x', so those entries get 256 KiB; only a '1' or '3'
// there gives 128.
std::optional<std::uint16_t> D1XMainFlash(std::string_view part) {
  const char c = CharAt(part, 10);
  return (c == '1' || c == '3') ? 128 : 256;
}

std::optional<std::uint16_t> F1LMainFlash(std::string_view part) {
  // Example: "R7F7010233xxx" has '2' at position 8 and '3' at position 9, so row 2, column 3 gives
  // 512 KiB. An eighth character of '6' to '9', or one that is not a digit, has no row.
  const std::optional<int> row = DigitValue(CharAt(part, 8));
  if (!row || static_cast<std::size_t>(*row) >= kF1LMainFlash.size()) {
    return std::nullopt;  // no row for this character: size unchanged
  }
  const std::optional<int> digit = DigitValue(CharAt(part, 9));
  const std::size_t column = digit ? static_cast<std::size_t>(*digit) : kF1LOtherColumn;
  return kF1LMainFlash[static_cast<std::size_t>(*row)][column];
}

std::optional<std::uint16_t> F1KxMainFlash(std::string_view part) {
  for (const PrefixSize& entry : kF1KxMainFlash) {
    // The first matching prefix wins, and the part must be at least nine characters long; e.g.
    // "R7F7016023xxx" gives 768 KiB.
    if (part.size() >= entry.prefix.size() && part.substr(0, entry.prefix.size()) == entry.prefix) {
      return entry.kib;
    }
  }
  return kF1KxDefaultMainFlash;
}

// RH850/F1KHx: ninth character a digit, even -> 6144 KiB, odd -> 8192 KiB; otherwise unchanged.
std::optional<std::uint16_t> F1KHxMainFlash(std::string_view part) {
  const std::optional<int> digit = DigitValue(CharAt(part, 9));
  if (!digit) {
    return std::nullopt;
  }
  // Example: "R7F7017003xxx" has '0' at position 9 and gets 6144 KiB; "R7F707013xxx" has '3' and
  // gets 8192.
  return (*digit % 2 == 0) ? 6144 : 8192;
}

std::uint16_t F1LDataFlash(std::string_view part) {
  // The F1L table parts from R7F7010503 to R7F7010574 get 64 KiB, the rest 32.
  return part.starts_with("R7F70105") ? 64 : 32;
}

// RH850/F1KHx data flash; the part numbers outside the two prefixes (the twelve-character entries)
// get 192 KiB like the rest of the family's small parts.
std::uint16_t F1KHxDataFlash(std::string_view part) {
  if (part.starts_with("R7F70171")) {
    return 256;
  }
  if (part.starts_with("R7F70170")) {
    // Example: "R7F7017083xxx" gets 256 KiB, "R7F7017003xxx" 192.
    const char c = CharAt(part, 9);
    return (c == '8' || c == '9') ? 256 : 192;
  }
  return 192;
}

struct RH850SeriesRule {
  std::uint8_t code{0};
  // Returns nothing when the part number gives no size, leaving MainFlashKB unchanged.
  std::optional<std::uint16_t> (*mainFlash)(std::string_view){nullptr};
  std::uint16_t (*dataFlash)(std::string_view){nullptr};
};

// D1X and F1Kx have a fixed 64 KiB data flash; the captureless lambdas convert to the function
// pointer.
constexpr std::array<RH850SeriesRule, 4> kRH850Rules{{
    {kCodeD1X, D1XMainFlash, [](std::string_view) -> std::uint16_t { return 64; }},
    {kCodeF1L, F1LMainFlash, F1LDataFlash},
    {kCodeF1Kx, F1KxMainFlash, [](std::string_view) -> std::uint16_t { return 64; }},
    {kCodeF1KHx, F1KHxMainFlash, F1KHxDataFlash},
}};

std::uint16_t RAMainFlash(std::string_view part) {
  // Example: "R7FA6M3AH2CBG" has 'H' at position 9 and gets 2048 KiB; "R7FA2E1A53CFL" has '5' and
  // gets 32 KiB.
  const char c = CharAt(part, 9);
  for (const LetterSize& entry : kRASizeLetters) {
    if (entry.letter == c) {
      return entry.kib;
    }
  }
  return kRADefaultMainFlash;
}

void SetRAAreas(ChipDescriptor& d, std::string_view part, std::uint8_t groupCode, std::uint16_t dataKib) {
  d.GroupCode = groupCode;
  // RA chips have no extended flash. Zeroing it stops an earlier RH850 window from lingering and
  // makes ImageAreasOf flag it absent.
  d.ExtFlashUnits = 0;
  d.ExtFlashStart = 0;
  d.ExtFlashEnd = 0;
  d.MainFlashKB = RAMainFlash(part);
  d.DataFlashKB = dataKib;
  d.DataFlashStart = kRADataFlashStart;
  d.DataFlashEnd = AreaEnd(kRADataFlashStart, dataKib);
}

}  // namespace

void SizeRH850Chip(ChipDescriptor& descriptor, std::string_view partNumber) {
  descriptor.Fixed3V = 0;
  for (const RH850SeriesRule& rule : kRH850Rules) {
    // A series code missing from the rules changes nothing but Fixed3V.
    if (rule.code != descriptor.SeriesCode) {
      continue;
    }
    if (const std::optional<std::uint16_t> mainKib = rule.mainFlash(partNumber)) {
      descriptor.MainFlashKB = *mainKib;
    }
    descriptor.ExtFlashStart = kRH850ExtFlashStart;
    descriptor.ExtFlashUnits = kRH850ExtFlashUnits;
    descriptor.ExtFlashEnd = kRH850ExtFlashStart + kRH850ExtFlashUnits * kExtUnitBytes - 1;
    descriptor.DataFlashKB = rule.dataFlash(partNumber);
    descriptor.DataFlashStart = kRH850DataFlashStart;
    descriptor.DataFlashEnd = AreaEnd(kRH850DataFlashStart, descriptor.DataFlashKB);
    return;
  }
}

// A part number outside the three prefixes changes only Fixed3V.
void SizeRAChip(ChipDescriptor& descriptor, std::string_view partNumber) {
  descriptor.Fixed3V = 0;
  if (partNumber.starts_with("R7FA2")) {
    // RA2 gets group code 3, RA4 gets 1 and RA6 gets 0. All get 8 KiB of data flash except RA6M3
    // parts, which get 64.
    SetRAAreas(descriptor, partNumber, 3, 8);
  } else if (partNumber.starts_with("R7FA4")) {
    SetRAAreas(descriptor, partNumber, 1, 8);
  } else if (partNumber.starts_with("R7FA6")) {
    descriptor.Fixed3V = 1;
    SetRAAreas(descriptor, partNumber, 0, partNumber.starts_with("R7FA6M3") ? 64 : 8);
  }
}

void SizeChip(ChipDescriptor& descriptor, std::string_view partNumber) {
  if (IsRAChip(descriptor.SeriesCode)) {
    SizeRAChip(descriptor, partNumber);
  } else {
    SizeRH850Chip(descriptor, partNumber);
  }
}

}  // namespace tamselgp::chip
