#include "link/connection_settings.h"

#include <algorithm>
#include <optional>

#include "fileio/text_file.h"
#include "text/ascii_text.h"
#include "text/utf8_text.h"

namespace tamselgp::link {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

/// Adds a line for the information pane; past kMaxSettingsNotices one line says that there are more.
void AddNotice(PortList& list, std::string text) {
  if (list.notices.size() < kMaxSettingsNotices) {
    list.notices.push_back(std::move(text));
  } else if (list.notices.size() == kMaxSettingsNotices) {
    list.notices.push_back("More lines of " + Quoted(kConnectionSettingsFileName) + " are skipped or refused!");
  }
}

bool HasControlByte(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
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
  if (equals != std::string::npos && text::UpperAscii(value).rfind("COM", 0) != 0) return value;
  const auto c = upper.find('C');
  return c == std::string::npos ? std::string() : Trimmed(upper.substr(c));
}

/// The port name of entry `number`, or nothing when it is refused. A control byte in a port name would
/// reach the serial device layer (lock files named after the port) and the information pane.
std::optional<std::string> CheckedPortName(std::string name, long number, PortList& list) {
  const std::string entry = "Entry DEV" + std::to_string(number) + " of " + Quoted(kConnectionSettingsFileName);
  if (HasControlByte(name)) {
    AddNotice(list, entry + " is refused: its port name holds a control character!");
    return std::nullopt;
  }
  if (name.size() > kMaxPortNameBytes) {
    name = std::string(text::Utf8PrefixOfBytes(name, kMaxPortNameBytes));
    AddNotice(list, entry + " is cut to " + std::to_string(kMaxPortNameBytes) + " bytes: " + Quoted(name));
  }
  return name;
}

void AddFileNotices(const fileio::TextFileLines& file, PortList& list) {
  const std::string name = Quoted(kConnectionSettingsFileName);
  switch (file.status) {
    case fileio::TextFileStatus::NotRegular:
      AddNotice(list, "File of " + name + " is not a regular file and is not read!");
      return;
    case fileio::TextFileStatus::Unreadable:
      AddNotice(list, "File of " + name + " cannot be read!");
      return;
    default:
      break;
  }
  if (file.truncated) {
    AddNotice(list, "File of " + name + " is longer than " + std::to_string(kMaxSettingsFileBytes / 1024) +
                        " KiB: only its first " + std::to_string(kMaxSettingsFileBytes / 1024) + " KiB are read!");
  }
  for (std::size_t number : file.longLines) {
    AddNotice(list, "Line " + std::to_string(number) + " of " + name + " is longer than " +
                        std::to_string(kMaxSettingsLineBytes) + " bytes and is skipped!");
  }
}

}  // namespace

bool ReadConnectionSettingsFile(const std::filesystem::path& path, PortList& list, PortNames& portNames,
                                std::uint8_t& programmerCount) {
  const fileio::TextFileLines file =
      fileio::ReadTextFileLines(path, {.maxLineBytes = kMaxSettingsLineBytes, .maxFileBytes = kMaxSettingsFileBytes});
  AddFileNotices(file, list);
  if (file.status != fileio::TextFileStatus::Read) return false;
  ReadConnectionSettings(file.lines, list, portNames, programmerCount);
  return true;
}

void ReadConnectionSettings(std::span<const std::string> lines, PortList& list, PortNames& portNames,
                            std::uint8_t& programmerCount) {
  std::size_t next = lines.size() == 1 ? 0 : 1;  // the first line is free unless it is the only one
  while (next < lines.size() && lines[next] != kConnectionSection) ++next;
  std::optional<std::string> firstEntry;
  for (++next; next < lines.size(); ++next) {
    const std::string upper = text::UpperAscii(lines[next]);
    if (upper.rfind("TOTDEV", 0) == 0) {
      ReadProgrammerCount(upper, programmerCount);
    } else if (upper.rfind("DEV", 0) == 0) {
      const std::optional<long> number = EntryNumber(upper);
      if (!number || *number < 1 || *number > kChannelCount) continue;
      if (list.names.size() >= static_cast<std::size_t>(kChannelCount)) continue;
      std::optional<std::string> name = CheckedPortName(PortNameOf(lines[next], upper), *number, list);
      if (!name) continue;
      list.names.push_back(*name);
      portNames[static_cast<std::size_t>(*number - 1)] = *name;
      if (*number == 1) firstEntry = std::move(name);
    }
  }
  list.shownText = firstEntry ? *firstEntry : portNames[0];
}

void EnumerateSerialPorts(platform::PortCatalog& catalog, PortList& list, std::uint8_t& programmerCount) {
  for (std::string& name : catalog.UsablePorts()) {
    if (list.names.size() >= static_cast<std::size_t>(kChannelCount)) break;
    list.names.push_back(std::move(name));
  }
  // A unit behind a port that another program holds would be missing without a word.
  const std::vector<platform::RefusedPort> refused = catalog.RefusedPorts();
  for (std::size_t i = 0; i < refused.size(); ++i) {
    if (i == kMaxSettingsNotices) {
      list.notices.push_back(std::to_string(refused.size() - i) +
                             " more serial ports are left out: they cannot be opened!");
      break;
    }
    list.notices.push_back("Port " + Quoted(refused[i].name) + " is left out of the port list: " + refused[i].reason);
  }
  if (list.names.empty()) {
    list.shownText = kNoUsablePortText;
    return;
  }
  programmerCount = static_cast<std::uint8_t>(list.names.size());
  list.shownText = list.names.back();
}

}  // namespace tamselgp::link
