#pragma once

// tamselgp-sim (from TAMSELGP_BIN_DIR, set by ctest) as a child process, without Qt: started with its
// arguments, its units' pseudo-terminals read from its listing, ended with SIGTERM.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tamselgp::sim::test {

class SimOnPty {
 public:
  SimOnPty() = default;
  SimOnPty(const SimOnPty&) = delete;
  SimOnPty& operator=(const SimOnPty&) = delete;
  ~SimOnPty() { Stop(); }

  /// Starts the simulator and reads its output up to the "ready" line; false when it ends before.
  bool Start(const std::vector<std::string>& args) {
    const char* binDir = std::getenv("TAMSELGP_BIN_DIR");
    if (binDir == nullptr) return false;
    const std::string program = std::string(binDir) + "/tamselgp-sim";
    int out[2];
    if (pipe(out) != 0) return false;
    child_ = fork();
    if (child_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      std::vector<char*> argv = {const_cast<char*>(program.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    outputFd_ = out[0];  // kept open: a later line must not meet a closed pipe
    char buffer[256];
    while (output_.find("ready: ") == std::string::npos && output_.size() < 64 * 1024) {
      const ssize_t n = read(outputFd_, buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return child_ > 0 && output_.find("ready: ") != std::string::npos;
  }

  /// The pseudo-terminal of unit `number` (1..N) from the "unit N: PATH" line; empty when not listed.
  std::string UnitPath(int number) const {
    const std::string key = "unit " + std::to_string(number) + ": ";
    const auto at = output_.find(key);
    if (at == std::string::npos) return {};
    const auto from = at + key.size();
    return output_.substr(from, output_.find('\n', from) - from);
  }

  /// Sends SIGTERM and returns the exit code; -1 when it did not exit normally or never ran.
  int Stop() {
    if (child_ <= 0) return -1;
    kill(child_, SIGTERM);
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
    close(outputFd_);
    outputFd_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t child_{-1};
  int outputFd_{-1};
  std::string output_;
};

}  // namespace tamselgp::sim::test
