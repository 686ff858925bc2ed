#pragma once

// Another process holding a file open while a test writes it: tamselgp-test-file-holder, started through
// the shell, holds the file from the moment it says "held" until the holder here is destroyed.

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace tamselgp::testing {

class FileHolder {
 public:
  /// Starts the holder and waits until it has the file. `mode` is "share-read" or "share-read-write".
  FileHolder(const std::string& mode, const std::filesystem::path& file) {
    const std::string command = ProgramCommand("tamselgp-test-file-holder") + " " + mode + " " + ShellQuoted(file) +
                                " " + ShellQuoted(release());
#ifdef _WIN32
    // cmd.exe strips the first and the last quote of a line that begins with one.
    pipe_ = ::_popen(("\"" + command + "\"").c_str(), "r");
#else
    pipe_ = ::popen(command.c_str(), "r");
#endif
    char line[16] = {};
    held_ =
        pipe_ != nullptr && std::fgets(line, sizeof line, pipe_) != nullptr && std::string(line).starts_with("held");
  }
  ~FileHolder() {
    Release();
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  /// True once the holder has the file open.
  bool Held() const {
    return held_;
  }

  /// Lets the file go and waits for the holder to end.
  void Release() {
    if (pipe_ == nullptr) return;
    std::FILE* pipe = pipe_;
    pipe_ = nullptr;
    dir_.Write("release", "");
#ifdef _WIN32
    ::_pclose(pipe);
#else
    ::pclose(pipe);
#endif
  }

 private:
  std::filesystem::path release() const {
    return dir_.path() / "release";
  }

  TempDir dir_;
  std::FILE* pipe_{nullptr};
  bool held_{false};
};

}  // namespace tamselgp::testing
