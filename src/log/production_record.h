#pragma once

// The production record: one JSON line for every unit operation that ended, appended beside the logs, for
// tracing which unit programmed what, when, and how it ended. The record is a journal that only grows: each
// line is appended whole (fileio::AppendWhole), so a crash loses at most the line being written. It is the
// one file the station does not write through a temporary file, which would have to copy the whole journal for
// every line.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tamselgp::log {

inline constexpr std::string_view kProductionRecordFileName = "production-record.jsonl";

/// The record file: "production-record.jsonl" in the log folder (LogFolder) of `appDir`.
std::filesystem::path ProductionRecordPath(const std::string& appDir);

/// One finished unit operation.
struct RecordEntry {
  std::string time;                           // when it ended: ISO 8601, UTC
  int unit{0};                                // programmer 1 to 10
  std::string port;                           // the unit's port name
  std::string identity;                       // the identity text the unit answered with; empty when unknown
  std::string operation;                      // OperationKindName: "download", "auto", ...
  std::optional<std::uint32_t> serialNumber;  // the serial number the chip or unit was given, if any
  std::optional<std::uint32_t> mainSum;       // the main image's verify sum, for operations that send it
  std::string mainSumKind;                    // "crc32" (CRC-32/MPEG-2) or "sum32" (32-bit byte sum)
  std::string outcome;                        // "passed", "failed", "timed-out", "interrupted"
  std::string error;                          // the failure text or the cause; empty for a passed operation
};

/// The entry as one line of JSON with its line end: members time, unit, port, identity (null when
/// unknown), operation, serial and main_sum ("0x%08X" or null), main_sum_kind (null without a sum),
/// outcome and error (null when passed).
std::string RecordLine(const RecordEntry& entry);

/// "2026-12-14T01:48:16.123Z": the time in UTC with milliseconds.
std::string IsoUtcTime(std::chrono::system_clock::time_point time);

/// Appends the entry's line to the record file at `path`, creating its folder and the file when missing
/// (fileio::AppendWhole: a line that fails leaves the file as it was, and a line a crash cut short never
/// swallows this one). False, with "cannot append to 'PATH': reason" in `error` when given, when the line
/// could not be written whole; the reason is the system's word on the call that failed (making the folder,
/// opening, writing).
bool AppendRecord(const std::filesystem::path& path, const RecordEntry& entry, std::string* error = nullptr);

}  // namespace tamselgp::log
