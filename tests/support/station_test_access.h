#pragma once

#include "app/station.h"

namespace tamselgp::app {

/// Writable access to a station core's state, for tests that set up a state (an image pattern, a flag)
/// which would take a long way through the entry points. Only tests use it.
class StationTestAccess {
 public:
  explicit StationTestAccess(Station& station) : station_(station) {}
  SharedState& State() { return station_.state_; }
  model::ProgramSettings& Settings() { return station_.settings_; }
  chip::ChipDescriptor& Chip() { return station_.chip_; }
  chip::ChipConfigBlock& Config() { return station_.config_; }
  image::MemoryImages& Images() { return station_.images_; }
  image::ImageSums& Sums() { return station_.sums_; }
  ImageWorkspace& Workspace() { return station_.workspace_; }
  link::FirmwareImage& Firmware() { return *station_.firmware_; }
  /// The engine's entry points (its public face), for a test that drives the channels as a front-end would.
  operations::OperationsEngine& Engine() { return station_.engine_; }

 private:
  Station& station_;
};

}  // namespace tamselgp::app
