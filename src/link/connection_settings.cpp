#include "link/connection_settings.h"

#include <optional>

namespace tamselgp::link {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

/// A decimal number of at most nine digits with optional blanks around it; nothing for anything else.
std::optional<long> DecimalNumber(std::string_view text) {
  const std::string digits = Trimmed(text);
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

void ReadProgrammerCount(const std::string& upper, std::uint8_t& programmerCount) {
  const auto equals = upper.find('=');
  if (equals == std::string::npos) return;
  const std::optional<long> value = DecimalNumber(std::string_view(upper).substr(equals + 1));
  if (!value) return;
  programmerCount = static_cast<std::uint8_t>(std::min<long>(*value, kChannelCount));
}

/// The entry number: the digits right after "DEV"; nothing when there are none or too many.
std::optional<long> EntryNumber(const std::string& upper) {
  std::size_t end = 3;
  while (end < upper.size() && upper[end] >= '0' && upper[end] <= '9') ++end;
  return DecimalNumber(std::string_view(upper).substr(3, end - 3));
}

std::string PortNameOf(const std::string& line, const std::string& upper) {
  const auto equals = line.find('=');
  const std::string value = equals == std::string::npos ? std::string() : Trimmed(line.substr(equals + 1));
  if (equals != std::string::npos && UpperAscii(value).rfind("COM", 0) != 0) return value;
  const auto c = upper.find('C');
  return c == std::string::npos ? std::string() : Trimmed(upper.substr(c));
}

/// Lines without their line ends (CR LF from Windows files as well as LF).
std::vector<std::string> ReadLines(std::istream& file) {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

void ReadConnectionSettings(std::istream& file, PortList& list, ChannelArray& channels, std::uint8_t& programmerCount) {
  const std::vector<std::string> lines = ReadLines(file);
  std::size_t next = lines.size() == 1 ? 0 : 1;  // the first line is free unless it is the only one
  while (next < lines.size() && lines[next] != kConnectionSection) ++next;
  std::optional<std::string> firstEntry;
  for (++next; next < lines.size(); ++next) {
    const std::string upper = UpperAscii(lines[next]);
    if (upper.rfind("TOTDEV", 0) == 0) {
      ReadProgrammerCount(upper, programmerCount);
    } else if (upper.rfind("DEV", 0) == 0) {
      const std::optional<long> number = EntryNumber(upper);
      if (!number || *number < 1 || *number > kChannelCount) continue;
      if (list.names.size() >= static_cast<std::size_t>(kChannelCount)) continue;
      const std::string name = PortNameOf(lines[next], upper);
      list.names.push_back(name);
      channels[static_cast<std::size_t>(*number - 1)].PortName = name;
      if (*number == 1) firstEntry = name;
    }
  }
  list.shownText = firstEntry ? *firstEntry : channels[0].PortName;
}

void EnumerateSerialPorts(platform::PortCatalog& catalog, PortList& list, std::uint8_t& programmerCount) {
  for (std::string& name : catalog.UsablePorts()) {
    if (list.names.size() >= static_cast<std::size_t>(kChannelCount)) break;
    list.names.push_back(std::move(name));
  }
  if (list.names.empty()) {
    list.shownText = kNoUsablePortText;
    return;
  }
  programmerCount = static_cast<std::uint8_t>(list.names.size());
  list.shownText = list.names.back();
}

}  // namespace tamselgp::link
