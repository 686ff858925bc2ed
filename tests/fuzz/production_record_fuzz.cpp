// The production record: SummarizeRecordFile on the input as a record file, and the input as a port name
// through RecordLine and back through the summary's line reader.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "log/flat_json_object.h"
#include "log/production_record.h"
#include "log/record_summary.h"

namespace {

using tamselgp::fuzz::Require;
namespace log = tamselgp::log;

/// The port name as the record keeps it: the line is written, read back, and what was read is returned.
std::string RoundTrip(const std::string& port) {
  log::RecordEntry entry;
  entry.time = "2026-12-14T01:48:16.123Z";
  entry.unit = 1;
  entry.port = port;
  entry.operation = "auto";
  entry.outcome = "passed";
  const std::string line = log::RecordLine(entry);
  Require(line.find('\n') == line.size() - 1, "a record line is one line whatever the port name holds");
  std::string error;
  const std::optional<log::JsonObject> object = log::ParseFlatJsonObject(line.substr(0, line.size() - 1), &error);
  Require(object.has_value(), "a line the station wrote reads back");
  Require(object->at("port").type == log::JsonValue::Type::String, "the port is a string");
  return object->at("port").text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tamselgp::fuzz::InputFile file(".jsonl");
  const std::optional<log::RecordSummary> summary = log::SummarizeRecordFile(file.Holding({data, size}));
  Require(summary.has_value(), "a regular file is read");
  std::size_t lines = 1;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  Require(summary->goodLines + summary->badLines <= lines, "no more lines are counted than the file has");
  Require(summary->badLineNotes.size() <= log::kMaxDescribedBadLines, "at most ten bad lines are described");

  // What was read back is valid UTF-8, so it goes through unchanged the second time.
  const std::string port(reinterpret_cast<const char*>(data), size);
  const std::string once = RoundTrip(port);
  Require(RoundTrip(once) == once, "a name read back from the record is written and read again unchanged");
  return 0;
}
