#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "support/temp_dir.h"

namespace tamselgp::testing {

/// A name of the test's own for a serial device: a symbolic link to it in a fresh temporary folder.
///
/// QSerialPort guards an open port with a lock file in the machine-wide lock folder, named after the path it
/// was given ("/dev/pts/5" takes /var/lock/LCK..pts_5), and refuses the port while another live process
/// holds that file. The kernel hands a pseudo-terminal's number to the next process that asks as soon as
/// both its ends are closed, and a process whose far end went first closes its port before it removes the
/// lock file; a test opening "/dev/pts/N" can therefore meet another process's lock on its own terminal.
/// Opened through the link, the port's lock file is named after the link's path, which no other process uses.
class PortAlias {
 public:
  explicit PortAlias(const std::string& device) : path_(folder_.path() / "port") {
    std::error_code error;
    std::filesystem::create_symlink(device, path_, error);
    if (error) path_.clear();
  }

  /// The link's path, or empty when it could not be made.
  std::string Path() const { return path_.string(); }

 private:
  TempDir folder_;
  std::filesystem::path path_;
};

}  // namespace tamselgp::testing
