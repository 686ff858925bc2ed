#pragma once

// The port list the main window offers: read from the connection settings file beside the program, or
// taken from the serial ports the system reports.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "link/programmer_channel.h"
#include "platform/port_catalog.h"

namespace tamselgp::link {

inline constexpr std::string_view kConnectionSettingsFileName = "ConfigKvd.ini";
inline constexpr std::string_view kConnectionSection = "[Connection]";
inline constexpr std::string_view kNoUsablePortText = "无可用的串口";

/// The entries of the port selector, in order (channel i takes entry i at search time), and its shown text.
struct PortList {
  std::vector<std::string> names;
  std::string shownText;
};

/// Reads a connection settings file: the lines after the one that equals "[Connection]" (looked for from
/// the second line on, unless the file has one line), upper-cased and matched by "TOTDEV" and "DEV".
/// "TOTDEV=n" sets `programmerCount` (above 10 counts as 10; without "=" or a decimal number it is left
/// alone). "DEVk=name" appends the name and gives channel k-1 its `PortName`; lines numbered outside 1 to 10
/// and lines beyond the tenth entry are ignored. A name beginning "COM" (any case) is taken upper-cased
/// from the first "C"; any other name (a device path) is the text after "=" with blanks trimmed, case kept.
/// The shown text is the name of entry 1, or channel 0's `PortName` when there is none.
void ReadConnectionSettings(std::istream& file, PortList& list, ChannelArray& channels, std::uint8_t& programmerCount);

/// The usable serial ports of the system, at most ten. None: the shown text says so and `programmerCount`
/// stays; otherwise it becomes their number and the shown text is the last name.
void EnumerateSerialPorts(platform::PortCatalog& catalog, PortList& list, std::uint8_t& programmerCount);

}  // namespace tamselgp::link
