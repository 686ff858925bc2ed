#pragma once

#include "model/program_settings.h"

namespace tamselgp::app {

/// Where the station reads the operator's settings before a command: the window's controls. A station
/// without one sends the settings as it holds them (those a project stored, or the start-up values).
class SettingsSource {
 public:
  /// Reads the operator's settings into `settings`; false when they cannot be read, and the command
  /// stops (the fields read before the fault keep their new values).
  virtual bool ReadSettings(model::ProgramSettings& settings) = 0;

 protected:
  ~SettingsSource() = default;
};

}  // namespace tamselgp::app
