#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/station.h"

namespace tamselgp::cli {

/// The station core without a window. The tools call its operations, never a command that asks the
/// operator: message boxes go to standard error, and a bad record line is answered with OK (reading
/// goes on) after it was reported.
class HeadlessStation {
 public:
  explicit HeadlessStation(std::ostream& err);
  ~HeadlessStation();

  app::Station& Core() { return *station_; }

  /// Selects the first chip table entry of that part number, as the chip dialog's OK would; false
  /// when the table has no such part.
  bool SelectChip(const std::string& part);

  bool LineErrorSeen() const;
  bool FailureSeen() const;

 private:
  class Ports;
  std::unique_ptr<Ports> ports_;
  std::unique_ptr<app::Station> station_;
};

/// True when the file is a regular file that can be opened for reading; otherwise reports why on `err`.
bool CheckReadable(const std::string& path, std::ostream& err);

}  // namespace tamselgp::cli
