#include "log/record_summary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileio/regular_file.h"
#include "log/flat_json_object.h"

namespace tamselgp::log {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

/// Why the line is not a good record line; empty when it is.
std::string CheckLine(std::string_view line, RecordSummary& summary) {
  std::string error;
  const std::optional<JsonObject> object = ParseFlatJsonObject(line, &error);
  if (!object) return error;
  const auto unit = object->find("unit");
  if (unit == object->end() || unit->second.type != JsonValue::Type::Number) return "no unit number";
  const std::string& digits = unit->second.text;
  if (digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) return "unit " + digits;
  const int number = std::stoi(digits);
  if (number < 1 || number > 10) return "unit " + digits;
  const auto outcome = object->find("outcome");
  if (outcome == object->end() || outcome->second.type != JsonValue::Type::String) return "no outcome";
  const auto known = std::find(kRecordOutcomes.begin(), kRecordOutcomes.end(), outcome->second.text);
  if (known == kRecordOutcomes.end()) return "unknown outcome";
  ++summary.counts[number - 1][static_cast<std::size_t>(known - kRecordOutcomes.begin())];
  return {};
}

/// Counts lines as they are completed; a line past the length limit is only marked, never kept.
class LineCounter {
 public:
  explicit LineCounter(RecordSummary& summary) : summary_(summary) {}

  void Take(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      Append(bytes.substr(0, end));
      if (end == std::string_view::npos) return;
      EndLine(true);
      bytes.remove_prefix(end + 1);
    }
  }
  void Finish() {
    if (!line_.empty() || tooLong_) EndLine(false);
  }

 private:
  void Append(std::string_view part) {
    if (tooLong_) return;
    if (line_.size() + part.size() > kMaxRecordLineBytes) {
      tooLong_ = true;
      line_.clear();
      return;
    }
    line_ += part;
  }
  void EndLine(bool ended) {
    ++number_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    const bool blank = !tooLong_ && line_.find_first_not_of(" \t") == std::string::npos;
    if (!blank)
      Count(tooLong_ ? "longer than " + std::to_string(kMaxRecordLineBytes) + " bytes"
            : !ended ? "cut short (no line end)"
                     : CheckLine(line_, summary_));
    line_.clear();
    tooLong_ = false;
  }
  void Count(const std::string& reason) {
    if (reason.empty()) {
      ++summary_.goodLines;
      return;
    }
    ++summary_.badLines;
    if (summary_.badLineNotes.size() < kMaxDescribedBadLines) {
      summary_.badLineNotes.push_back("line " + std::to_string(number_) + ": " + reason);
    }
  }

  RecordSummary& summary_;
  std::string line_;
  bool tooLong_{false};
  std::size_t number_{0};
};

}  // namespace

std::optional<RecordSummary> SummarizeRecordFile(const std::filesystem::path& path, std::string* error) {
  const fileio::RegularFile opened = fileio::OpenRegularFile(path);
  if (!opened.file) {
    if (error != nullptr) *error = opened.error;
    return std::nullopt;
  }
  RecordSummary summary;
  LineCounter counter(summary);
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), opened.file.get());
    counter.Take(std::string_view(chunk.data(), got));
    if (got < chunk.size()) break;
  }
  if (std::ferror(opened.file.get())) {
    if (error != nullptr) *error = std::strerror(errno);
    return std::nullopt;
  }
  counter.Finish();
  return summary;
}

}  // namespace tamselgp::log
