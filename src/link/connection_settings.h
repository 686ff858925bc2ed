#pragma once

// The port list the main window offers: read from the connection settings file beside the program, or
// taken from the serial ports the system reports.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/programmer_channel.h"
#include "platform/port_catalog.h"

namespace tamselgp::link {

inline constexpr std::string_view kConnectionSettingsFileName = "ConfigKvd.ini";
inline constexpr std::string_view kConnectionSection = "[Connection]";
inline constexpr std::string_view kNoUsablePortText = "无可用的串口";

// Bounds of what the settings file can cost: anybody can put anything beside the program.
inline constexpr std::size_t kMaxSettingsLineBytes = 4 * 1024;    // a longer line is skipped
inline constexpr std::size_t kMaxSettingsFileBytes = 256 * 1024;  // the rest of a longer file is not read
inline constexpr std::size_t kMaxPortNameBytes = 255;             // a longer name is cut (a whole character)
inline constexpr std::size_t kMaxSettingsNotices = 8;             // then one line says there are more

/// The entries of the port selector, in order (channel i takes entry i at search time), and its shown text.
struct PortList {
  std::vector<std::string> names;
  std::string shownText;
  /// Lines for the information pane: what the settings file could not give (entries refused or cut,
  /// lines skipped, a file that is not read in full or not at all).
  std::vector<std::string> notices;
};

/// Reads the connection settings file at `path` into the list, within the bounds above. False when there
/// is no regular file there that can be read: the caller lists the system's ports then. A path that is
/// there but is no regular file (a FIFO, a device) or cannot be read adds a notice; it is never opened for
/// reading when its type shows that, so it cannot block.
bool ReadConnectionSettingsFile(const std::filesystem::path& path, PortList& list, PortNames& portNames,
                                std::uint8_t& programmerCount);

/// Reads the lines of a connection settings file: the lines after the one that equals "[Connection]"
/// (looked for from the second line on, unless the file has one line), upper-cased and matched by
/// "TOTDEV" and "DEV".
/// "TOTDEV=n" sets `programmerCount` (above 10 counts as 10; without "=" or a decimal number it is left
/// alone). "DEVk=name" appends the name and gives channel k-1 its port name; lines numbered outside 1 to 10
/// and lines beyond the tenth entry are ignored. A name beginning "COM" (any case) is taken upper-cased
/// from the first "C"; any other name (a device path) is the text after "=" with blanks trimmed, case kept.
/// A name holding a control byte is refused; a name longer than kMaxPortNameBytes is cut (both with a
/// notice). The shown text is the name of entry 1, or channel 0's port name when there is none.
void ReadConnectionSettings(std::span<const std::string> lines, PortList& list, PortNames& portNames,
                            std::uint8_t& programmerCount);

/// The usable serial ports of the system, at most ten. None: the shown text says so and `programmerCount`
/// stays; otherwise it becomes their number and the shown text is the last name.
/// Also a notice for each port the catalog left out because it did not open, with the reason (at most
/// kMaxSettingsNotices, then one line saying how many more).
void EnumerateSerialPorts(platform::PortCatalog& catalog, PortList& list, std::uint8_t& programmerCount);

}  // namespace tamselgp::link
