#pragma once

// Counting the lines of a production record by unit and outcome, for a line controller's report.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tamselgp::log {

/// A record line longer than this is bad (a record line is a few hundred bytes).
inline constexpr std::size_t kMaxRecordLineBytes = 16 * 1024;
/// How many bad lines are described one by one; the rest are only counted.
inline constexpr std::size_t kMaxDescribedBadLines = 10;

/// The outcomes a record line can carry, in the order they are counted ("interrupted": the program ended
/// while the operation ran).
inline constexpr std::array<std::string_view, 4> kRecordOutcomes{"passed", "failed", "timed-out", "interrupted"};

struct RecordSummary {
  /// counts[unit - 1][outcome index in kRecordOutcomes]
  std::array<std::array<std::size_t, kRecordOutcomes.size()>, 10> counts{};
  std::size_t goodLines{0};
  std::size_t badLines{0};
  /// "line N: reason" for the first kMaxDescribedBadLines bad lines.
  std::vector<std::string> badLineNotes;
};

/// Reads the record file line by line (only a regular file; memory bounded by kMaxRecordLineBytes whatever
/// the file's length). A good line is a flat JSON object with "unit" a whole number from 1 to 10 and
/// "outcome" one of kRecordOutcomes; blank lines are skipped; every other line is bad, including a last line
/// without its line end (the line a crash cut short). Nothing, with the reason in `error`, when the file
/// cannot be opened or read.
std::optional<RecordSummary> SummarizeRecordFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace tamselgp::log
