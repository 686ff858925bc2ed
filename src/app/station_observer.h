#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "image/hex_view_rows.h"

namespace tamselgp::app {

/// The three hex views of the images: "Program Flash" (main), "Data Flash", "Ext. Data".
enum class HexViewId { Main, Data, Ext };
inline constexpr int kHexViewCount = 3;

/// The texts the station keeps in view besides its log: the main file's sum, the chip's sum and the
/// object's name.
enum class StatusField { FileSum, ChipSum, FileName };
inline constexpr int kStatusFieldCount = 3;

/// The area choices a load makes for the operator (which areas a command erases and programs): each one
/// set is ticked or cleared, the others stay as the operator left them.
struct AreaTicks {
  std::optional<bool> programData{};
  std::optional<bool> eraseData{};
  std::optional<bool> eraseExt{};
  std::optional<bool> programExt{};
};

/// What the station tells its front-ends. Each call names what changed; the front-end reads the rest
/// through the station's views. Default bodies ignore it; observers hear events in the order they were added.
class StationObserver {
 public:
  virtual ~StationObserver() = default;

  // The operator log.
  virtual void LogLineAdded(const std::string& /*line*/) {}
  virtual void LogCleared() {}

  // The images as the station shows them.
  /// The view shows a new window over its image: every row is drawn anew.
  virtual void HexViewShown(HexViewId, const image::HexViewWindow&) {}
  /// Rows first..last of the view changed their bytes.
  virtual void HexViewRowsChanged(HexViewId, std::size_t /*first*/, std::size_t /*last*/) {}
  virtual void StatusTextChanged(StatusField, const std::string& /*text*/) {}
  /// An object file was loaded from `path`; the object's name is State().ObjectFileName.
  virtual void ObjectFileLoaded(const std::string& /*path*/) {}
  /// A project named its object: State().ObjectFileName.
  virtual void ObjectNamed() {}
  virtual void AreasTicked(const AreaTicks&) {}
  /// The verify sum chosen for the images' sums: the CRC-32 (true) or the 32-bit sum.
  virtual void VerifySumChosen(bool /*crc*/) {}

  // The chip and the settings.
  /// A chip change ran: the chip's controls follow Chip(), and the interface, by its family.
  virtual void ChipChanged() {}
  /// The settings were restored from a project: the controls show Settings().
  virtual void SettingsRestored() {}
  /// The serial number stepped on: Settings().SerialNumber.
  virtual void SerialNumberStepped() {}

  // The units.
  virtual void PortListChanged() {}
  /// The search's word on the units: searching, a unit's identity, not found.
  virtual void SearchTextChanged(const std::string& /*text*/) {}
  /// The gauges in use changed their number: State().ProgrammerCount.
  virtual void GaugesInUseChanged() {}
  /// A channel's gauge changed: Channel(channel).GaugeShown.
  virtual void GaugeChanged(int /*channel*/) {}

  // The station's course.
  /// Start-up began: the front-end prepares its view before the first line is written.
  virtual void StartupBegan() {}
  /// A production run of the command line began: the operation commands are not the operator's.
  virtual void CommandLineRunBegan() {}
  /// The search timer was armed or disarmed: SearchTimerEnabled().
  virtual void TimersChanged() {}
  /// The station asks its front-end to close (the exit command, the end of a download-only run).
  virtual void CloseRequested() {}
};

}  // namespace tamselgp::app
