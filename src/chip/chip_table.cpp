/*
 * Holds the fixed chip table of sixteen series, each a display name, a one-byte series code and an
 * ordered list of part numbers, and answers lookups on it. The programmers know a chip by its
 * series code and its 0-based list position (ChipIndex), so the position, not the text, is the
 * key. A part number may appear more than once within a series or across series. ChipTable hands
 * the array to the selection and CSV code, FindChipEntries maps a part number back to positions,
 * and ChipTablePartCount totals the lists. Everything is constexpr with static storage, so the
 * views and spans handed out stay valid for the whole run.
 */
#include "chip/chip_table.h"

#include <array>

namespace tamselgp::chip {

namespace {

// The lists are fixed entry for entry: the programmers identify a chip by series code and position.
// Do not sort, de-duplicate or correct them.

// RH850/D1X, code 0x00, 21 parts
constexpr std::array<std::string_view, 21> kRH850D1XParts{
    "R7F701401xxxx", "R7F701402xxxx", "R7F701403xxxx", "R7F701404xxxx", "R7F701405xxxx", "R7F701406xxxx",
    "R7F701407xxxx", "R7F701408xxxx", "R7F701409xxxx", "R7F701410xxxx", "R7F701411xxxx", "R7F701412xxxx",
    "R7F701421xxxx", "R7F701422xxxx", "R7F701423xxxx", "R7F701430xxxx", "R7F701431xxxx", "R7F701432xxxx",
    "R7F701441xxxx", "R7F701442xxxx", "R7F701462xxxx",
};

// RH850/F1L, code 0x02, 92 parts
constexpr std::array<std::string_view, 92> kRH850F1LParts{
    "R7F7010023xxx", "R7F7010024xxx", "R7F7010033xxx", "R7F7010034xxx", "R7F7010063xxx", "R7F7010064xxx",
    "R7F7010073xxx", "R7F7010074xxx", "R7F7010083xxx", "R7F7010084xxx", "R7F7010093xxx", "R7F7010094xxx",
    "R7F7010103xxx", "R7F7010104xxx", "R7F7010113xxx", "R7F7010114xxx", "R7F7010123xxx", "R7F7010124xxx",
    "R7F7010133xxx", "R7F7010134xxx", "R7F7010143xxx", "R7F7010144xxx", "R7F7010153xxx", "R7F7010154xxx",
    "R7F7010163xxx", "R7F7010164xxx", "R7F7010173xxx", "R7F7010174xxx", "R7F7010183xxx", "R7F7010184xxx",
    "R7F7010193xxx", "R7F7010194xxx", "R7F7010203xxx", "R7F7010204xxx", "R7F7010213xxx", "R7F7010214xxx",
    "R7F7010223xxx", "R7F7010224xxx", "R7F7010233xxx", "R7F7010234xxx", "R7F7010243xxx", "R7F7010244xxx",
    "R7F7010253xxx", "R7F7010254xxx", "R7F7010283xxx", "R7F7010284xxx", "R7F7010293xxx", "R7F7010294xxx",
    "R7F7010303xxx", "R7F7010304xxx", "R7F7010323xxx", "R7F7010324xxx", "R7F7010333xxx", "R7F7010334xxx",
    "R7F7010343xxx", "R7F7010344xxx", "R7F7010403xxx", "R7F7010404xxx", "R7F7010413xxx", "R7F7010414xxx",
    "R7F7010423xxx", "R7F7010424xxx", "R7F7010433xxx", "R7F7010434xxx", "R7F7010453xxx", "R7F7010454xxx",
    "R7F7010463xxx", "R7F7010464xxx", "R7F7010473xxx", "R7F7010474xxx", "R7F7010483xxx", "R7F7010484xxx",
    "R7F7010493xxx", "R7F7010494xxx", "R7F7010503xxx", "R7F7010504xxx", "R7F7010513xxx", "R7F7010514xxx",
    "R7F7010523xxx", "R7F7010524xxx", "R7F7010533xxx", "R7F7010534xxx", "R7F7010533xxx", "R7F7010534xxx",
    "R7F7010543xxx", "R7F7010544xxx", "R7F7010553xxx", "R7F7010554xxx", "R7F7010563xxx", "R7F7010564xxx",
    "R7F7010573xxx", "R7F7010574xxx",
};

// RH850/F1Kx, code 0x04, 48 parts
constexpr std::array<std::string_view, 48> kRH850F1KxParts{
    "R7F7015603xxx", "R7F7015604xxx", "R7F7015613xxx", "R7F7015614xxx", "R7F7015623xxx", "R7F7015624xxx",
    "R7F7015633xxx", "R7F7015634xxx", "R7F7015673xxx", "R7F7015674xxx", "R7F7015773xxx", "R7F7015774xxx",
    "R7F7015663xxx", "R7F7015664xxx", "R7F7015803xxx", "R7F7015804xxx", "R7F7015813xxx", "R7F7015814xxx",
    "R7F7015823xxx", "R7F7015824xxx", "R7F7015833xxx", "R7F7015834xxx", "R7F7015863xxx", "R7F7015864xxx",
    "R7F7015873xxx", "R7F7015874xxx", "R7F7015973xxx", "R7F7015974xxx", "R7F7016023xxx", "R7F7016024xxx",
    "R7F7016033xxx", "R7F7016034xxx", "R7F7016103xxx", "R7F7016104xxx", "R7F7016113xxx", "R7F7016114xxx",
    "R7F7016123xxx", "R7F7016124xxx", "R7F7016133xxx", "R7F7016134xxx", "R7F7016203xxx", "R7F7016204xxx",
    "R7F7016213xxx", "R7F7016214xxx", "R7F7016223xxx", "R7F7016224xxx", "R7F7016233xxx", "R7F7016234xxx",
};

// RH850/F1KHx, code 0x08, 16 parts
constexpr std::array<std::string_view, 16> kRH850F1KHxParts{
    "R7F7017003xxx", "R7F707013xxx", "R7F707023xxx",  "R7F707033xxx", "R7F7017043xxx", "R7F707053xxx",
    "R7F707063xxx",  "R7F707063xxx", "R7F7017083xxx", "R7F707093xxx", "R7F7017103xxx", "R7F707113xxx",
    "R7F707123xxx",  "R7F707133xxx", "R7F7017143xxx", "R7F707153xxx",
};

// RA2A1 Group, code 0x80, 5 parts
constexpr std::array<std::string_view, 5> kRA2A1Parts{
    "R7FA2A1AB3CFM", "R7FA2A1AB3CFK", "R7FA2A1AB3CFL", "R7FA2A1AB3CFJ", "R7FA2A1AB3CFJ",
};

// RA2E1 Group, code 0x81, 47 parts
constexpr std::array<std::string_view, 47> kRA2E1Parts{
    "R7FA2E1A93CFM", "R7FA2E1A93CFM", "R7FA2E1A93CFL", "R7FA2E1A93CBT", "R7FA2E1A93CNH", "R7FA2E1A93CBU",
    "R7FA2E1A93CLM", "R7FA2E1A93CBV", "R7FA2E1A93CNE", "R7FA2E1A92DFM", "R7FA2E1A92DFK", "R7FA2E1A92DFL",
    "R7FA2E1A93DFJ", "R7FA2E1A92DNH", "R7FA2E1A92DBU", "R7FA2E1A92DLM", "R7FA2E1A93DBV", "R7FA2E1A92DNE",
    "R7FA2E1A73CFM", "R7FA2E1A73CFK", "R7FA2E1A73CFJ", "R7FA2E1A73CNH", "R7FA2E1A73CBU", "R7FA2E1A73CLM",
    "R7FA2E1A73CBV", "R7FA2E1A73CNE", "R7FA2E1A72DFM", "R7FA2E1A72DFK", "R7FA2E1A72DFL", "R7FA2E1A72DFJ",
    "R7FA2E1A72DNH", "R7FA2E1A72DBU", "R7FA2E1A72DLM", "R7FA2E1A72DBV", "R7FA2E1A72DNE", "R7FA2E1A53CFL",
    "R7FA2E1A53CFJ", "R7FA2E1A53CNH", "R7FA2E1A53CFJ", "R7FA2E1A53CNH", "R7FA2E1A53CBV", "R7FA2E1A53CNE",
    "R7FA2E1A52DFL", "R7FA2E1A52DFJ", "R7FA2E1A52DLM", "R7FA2E1A52DBV", "R7FA2E1A52DNE",
};

// RA2L1 Group, code 0x82, 20 parts
constexpr std::array<std::string_view, 20> kRA2L1Parts{
    "R7FA2L1AB3CFP", "R7FA2L1AB3CFN", "R7FA2L1AB3CFM", "R7FA2L1AB3CFL", "R7FA2L1AB3CNE",
    "R7FA2L1AB2DFP", "R7FA2L1AB2DFN", "R7FA2L1AB2DFM", "R7FA2L1AB2DFL", "R7FA2L1AB2DNE",
    "R7FA2L1A93CFP", "R7FA2L1A93CFN", "R7FA2L1A93CFM", "R7FA2L1A93CFL", "R7FA2L1A93CNE",
    "R7FA2L1A92DFP", "R7FA2L1A92DFN", "R7FA2L1A92DFM", "R7FA2L1A92DFL", "R7FA2L1A92DNE",
};

// RA4M1/W1 Group, code 0x90, 8 parts
constexpr std::array<std::string_view, 8> kRA4M1W1Parts{
    "R7FA4M1AB3CFP", "R7FA4M1AB3CLJ", "R7FA2A1AB3CFM", "R7FA2A1AB3CNB",
    "R7FA4M1AB3CFL", "R7FA4M1AB3CNE", "R7FA4M1AB3CNF", "R7FA4W1AD2CNG",
};

// RA4M2 Group, code 0x91, 12 parts
constexpr std::array<std::string_view, 12> kRA4M2Parts{
    "R7FA4M2AD3CFP", "R7FA4M2AD3CFM", "R7FA4M2AD3CFL", "R7FA4M2AD3CNE", "R7FA4M2AC3CFP", "R7FA4M2AC3CFM",
    "R7FA4M2AC3CFL", "R7FA4M2AC3CNE", "R7FA4M2AB3CFP", "R7FA4M2AB3CFM", "R7FA4M2AB3CFL", "R7FA4M2AB3CNE",
};

// RA4M3 Group, code 0x92, 7 parts
constexpr std::array<std::string_view, 7> kRA4M3Parts{
    "R7FA4M3AF3CFB", "R7FA4M3AF3CFP", "R7FA4M3AF3CFM", "R7FA4M3AE3CFB",
    "R7FA4M3AE3CFP", "R7FA4M3AE3CFM", "R7FA4M3AD3CFB",
};

// RA6M1 Group, code 0xA0, 4 parts
constexpr std::array<std::string_view, 4> kRA6M1Parts{
    "R7FA6M1AD2CLJ",
    "R7FA6M1AD3CFP",
    "R7FA6M1AD3CFM",
    "R7FA6M1AD3CNB",
};

// RA6M2 Group, code 0xA1, 8 parts
constexpr std::array<std::string_view, 8> kRA6M2Parts{
    "R7FA6M2AF2CLK", "R7FA6M2AF3CLK", "R7FA6M2AF3CFB", "R7FA6M2AF3CFP",
    "R7FA6M2AD2CLK", "R7FA6M2AD3CLK", "R7FA6M2AD3CFB", "R7FA6M2AD3CFP",
};

// RA6M3 Group, code 0xA2, 10 parts
constexpr std::array<std::string_view, 10> kRA6M3Parts{
    "R7FA6M3AH2CBG", "R7FA6M3AH3CFC", "R7FA6M3AH2CLK", "R7FA6M3AH3CFB", "R7FA6M3AH3CFP",
    "R7FA6M3AF2CBG", "R7FA6M3AF3CFC", "R7FA6M3AF2CLK", "R7FA6M3AF3CFB", "R7FA6M3AF3CFP",
};

// RA6M4 Group, code 0xA4, 9 parts
constexpr std::array<std::string_view, 9> kRA6M4Parts{
    "R7FA6M4AF3CFB", "R7FA6M4AF3CFP", "R7FA6M4AF3CFM", "R7FA6M4AE3CFB", "R7FA6M4AE3CFP",
    "R7FA6M4AE3CFM", "R7FA6M4AD3CFB", "R7FA6M4AD3CFP", "R7FA6M4AD3CFM",
};

// RA6M5 Group, code 0xA8, 8 parts
constexpr std::array<std::string_view, 8> kRA6M5Parts{
    "R7FA6M5AH2CBG", "R7FA6M5AH3CFC", "R7FA6M5AH3CFB", "R7FA6M5AH3CFP",
    "R7FA6M5AG2CBG", "R7FA6M5AG3CFC", "R7FA6M5AG3CFB", "R7FA6M5AG3CFP",
};

// RA6T1 Group, code 0xA9, 4 parts
constexpr std::array<std::string_view, 4> kRA6T1Parts{
    "R7FA6T1AD3CFP",
    "R7FA6T1AB3CFP",
    "R7FA6T1AD3CFM",
    "R7FA6T1AB3CFM",
};

// A series' place in this array is the seriesPos used by selection and CSV. RA codes start at
// 0x80, so IsRAChip sends them to the RA size and apply rules, and the four RH850 codes match the
// series rules of the size step. The largest list has 92 parts, so every position fits the
// one-byte ChipIndex.
constexpr std::array<ChipSeries, 16> kChipTable{{
    {"RH850/D1X", 0x00, kRH850D1XParts},
    {"RH850/F1L", 0x02, kRH850F1LParts},
    {"RH850/F1Kx", 0x04, kRH850F1KxParts},
    {"RH850/F1KHx", 0x08, kRH850F1KHxParts},
    {"RA2A1 Group", 0x80, kRA2A1Parts},
    {"RA2E1 Group", 0x81, kRA2E1Parts},
    {"RA2L1 Group", 0x82, kRA2L1Parts},
    {"RA4M1/W1 Group", 0x90, kRA4M1W1Parts},
    {"RA4M2 Group", 0x91, kRA4M2Parts},
    {"RA4M3 Group", 0x92, kRA4M3Parts},
    {"RA6M1 Group", 0xA0, kRA6M1Parts},
    {"RA6M2 Group", 0xA1, kRA6M2Parts},
    {"RA6M3 Group", 0xA2, kRA6M3Parts},
    {"RA6M4 Group", 0xA4, kRA6M4Parts},
    {"RA6M5 Group", 0xA8, kRA6M5Parts},
    {"RA6T1 Group", 0xA9, kRA6T1Parts},
}};

// kChipSeriesCount is declared in the header; this fails the build unless both agree, so adding a
// series means changing both.
static_assert(kChipTable.size() == kChipSeriesCount);

}  // namespace

// Hands out a view of the static array without copying it. ChipCsvRow and SelectChipEntry check
// positions against its sizes before indexing.
std::span<const ChipSeries> ChipTable() {
  return kChipTable;
}

// Sums the declared list sizes, repeated part numbers included: 319 for the current table, 92 of
// them F1L.
std::size_t ChipTablePartCount() {
  std::size_t count = 0;
  for (const ChipSeries& series : kChipTable) {
    count += series.parts.size();
  }
  return count;
}

// Returns every position whose stored part number equals the text exactly, in table order: series
// by series, then by list position. The result is empty when nothing matches. The comparison
// covers the whole string and is case-sensitive, so the literal x characters of the RH850 entries
// must be given too. Example: "R7FA2A1AB3CFM" yields {4, 0} in RA2A1 and {7, 2} in RA4M1/W1, and
// SelectPart takes {4, 0}. "R7FA2A1AB3CFJ" yields {4, 3} and {4, 4}.
std::vector<ChipEntryPosition> FindChipEntries(std::string_view partNumber) {
  std::vector<ChipEntryPosition> found;
  for (std::size_t s = 0; s < kChipTable.size(); ++s) {
    for (std::size_t p = 0; p < kChipTable[s].parts.size(); ++p) {
      // Scans all 319 entries on each call; there is no index or early exit.
      if (kChipTable[s].parts[p] == partNumber) {
        found.push_back({s, p});
      }
    }
  }
  // An empty result makes SelectPart return false and WriteChipCsvForPart write only the header.
  return found;
}

}  // namespace tamselgp::chip
