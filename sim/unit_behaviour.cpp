#include "sim/unit_behaviour.h"

#include <array>
#include <charconv>
#include <utility>

namespace tamselgp::sim {
namespace {

constexpr std::array<std::pair<UnitOp, std::string_view>, 15> kOpNames = {{
    {UnitOp::Download, "download"},
    {UnitOp::DownloadBlock, "download-block"},
    {UnitOp::Restart, "restart"},
    {UnitOp::OfflinePass, "offline"},
    {UnitOp::BlankCheck, "blank-check"},
    {UnitOp::Erase, "erase"},
    {UnitOp::Program, "program"},
    {UnitOp::Verify, "verify"},
    {UnitOp::VerifyArea, "verify-area"},
    {UnitOp::Read, "read"},
    {UnitOp::Checksums, "checksums"},
    {UnitOp::OptionWrite, "option-write"},
    {UnitOp::OptionRead, "option-read"},
    {UnitOp::FirmwareBlock, "firmware-block"},
    {UnitOp::FirmwareFinish, "firmware-finish"},
}};

constexpr int kMaxSlowFactor = 1000;

/// A status code in decimal or with a "0x" prefix in hexadecimal, 1 to 255.
std::optional<std::uint8_t> StatusCode(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 || value > 0xFF) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

std::optional<ChipArea> AreaNamed(std::string_view name) {
  if (name == "main") return ChipArea::Main;
  if (name == "ext") return ChipArea::Ext;
  if (name == "data") return ChipArea::Data;
  return std::nullopt;
}

/// The faults whose value is a name: status=OP:CODE, lost-reply=OP, bare-reply=OP, short-reply=OP,
/// verify-mismatch=AREA.
std::optional<bool> ApplyNamedFault(std::string_view name, std::string_view value, UnitBehaviour& behaviour) {
  if (name == "status") {
    const auto colon = value.find(':');
    if (colon == std::string_view::npos) return false;
    const auto op = UnitOpNamed(value.substr(0, colon));
    const auto code = StatusCode(value.substr(colon + 1));
    if (!op || !code) return false;
    behaviour.statusOp = op;
    behaviour.statusCode = *code;
    return true;
  }
  for (auto [faultName, op] :
       {std::pair{"lost-reply", &UnitBehaviour::lostReplyOp}, std::pair{"bare-reply", &UnitBehaviour::bareReplyOp},
        std::pair{"short-reply", &UnitBehaviour::shortReplyOp}}) {
    if (name != faultName) continue;
    behaviour.*op = UnitOpNamed(value);
    return (behaviour.*op).has_value();
  }
  if (name == "verify-mismatch") {
    behaviour.verifyMismatch = AreaNamed(value);
    return behaviour.verifyMismatch.has_value();
  }
  return std::nullopt;
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::string_view UnitOpName(UnitOp op) {
  for (const auto& [named, name] : kOpNames) {
    if (named == op) return name;
  }
  return "?";
}

std::optional<UnitOp> UnitOpNamed(std::string_view name) {
  for (const auto& [op, named] : kOpNames) {
    if (named == name) return op;
  }
  return std::nullopt;
}

bool ApplyFault(std::string_view fault, UnitBehaviour& behaviour) {
  const auto equals = fault.find('=');
  const std::string_view name = fault.substr(0, equals);
  if (equals == std::string_view::npos) {
    if (name == "boot") return behaviour.boot = true;
    if (name == "wrong-identity") return behaviour.wrongIdentity = true;
    if (name == "silent") return behaviour.silent = true;
    if (name == "noise") return behaviour.noise = true;
    if (name == "garbage-frame") return behaviour.garbageFrame = true;
    if (name == "chunked") return behaviour.chunked = true;
    if (name == "bad-check") return behaviour.badCheckWord = true;
    if (name == "wire-rate") return behaviour.wireRate = true;
    if (name == "not-blank") return behaviour.notBlank = true;
    if (name == "notice-fail") return behaviour.noticeFail = true;
    if (name == "duplicate-reply") return behaviour.duplicateReplies = true;
    if (name == "flash-time") return (behaviour.slowFactor = 1) != 0;
    return false;
  }
  if (const auto named = ApplyNamedFault(name, fault.substr(equals + 1), behaviour)) return *named;
  const std::optional<int> value = Number(fault.substr(equals + 1));
  if (!value) return false;
  if (name == "hangup-after" && *value > 0)
    behaviour.hangUpAfterFrames = *value;
  else if (name == "delay")
    behaviour.replyDelayMs = *value;
  else if (name == "chips-every" && *value > 0)
    behaviour.chipEveryMs = *value;
  else if (name == "slow" && *value > 0 && *value <= kMaxSlowFactor)
    behaviour.slowFactor = *value;
  else
    return false;
  return true;
}

std::optional<std::string> ApplyUnitFault(std::string_view unitFault, std::vector<UnitBehaviour>& units) {
  const auto colon = unitFault.find(':');
  if (colon == std::string_view::npos) return "a fault is UNIT:NAME[=VALUE]: " + std::string(unitFault);
  const std::string_view unit = unitFault.substr(0, colon);
  const std::string_view fault = unitFault.substr(colon + 1);
  std::size_t first = 0;
  std::size_t last = units.size();
  if (unit != "all") {
    const std::optional<int> number = Number(unit);
    if (!number || *number < 1 || static_cast<std::size_t>(*number) > units.size()) {
      return "no unit " + std::string(unit);
    }
    first = static_cast<std::size_t>(*number - 1);
    last = first + 1;
  }
  for (std::size_t i = first; i < last; ++i) {
    if (!ApplyFault(fault, units[i])) return "unknown fault " + std::string(fault);
  }
  return std::nullopt;
}

}  // namespace tamselgp::sim
