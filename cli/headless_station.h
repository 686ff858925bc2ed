#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/station.h"
#include "app/unattended_prompter.h"
#include "platform/mt_random.h"
#include "platform/system_clock.h"

namespace tamselgp::cli {

/// The station core without a window, on the platform's own clock, random generator and sleeps. The tools
/// call its core entry points, never a command that asks the operator: message boxes go to standard error,
/// and a bad record line is answered with OK (reading goes on) after it was reported.
class HeadlessStation {
 public:
  explicit HeadlessStation(std::ostream& err);
  ~HeadlessStation();

  app::Station& Core() { return *station_; }

  /// A bad line of an object file was reported (and reading went on).
  bool LineErrorSeen() const { return prompter_.Confirmed(); }
  /// An error box was shown.
  bool FailureSeen() const { return prompter_.ErrorShown(); }

 private:
  /// The tools never search for units: no serial port is offered.
  class NoPorts final : public platform::PortCatalog {
   public:
    std::vector<std::string> UsablePorts() override { return {}; }
    std::vector<platform::RefusedPort> RefusedPorts() const override { return {}; }
  };

  platform::SystemClock clock_;
  app::UnattendedPrompter prompter_;
  // The station's own generator, seeded as at the station's start: a project the tools save is scrambled
  // with new bytes every time, as the file format wants.
  platform::MtRandom random_;
  platform::ThreadSleeper sleeper_;
  NoPorts catalog_;
  std::unique_ptr<app::Station> station_;
};

/// True when the file is a regular file that can be opened for reading; otherwise reports why on `err`.
bool CheckReadable(const std::string& path, std::ostream& err);

}  // namespace tamselgp::cli
