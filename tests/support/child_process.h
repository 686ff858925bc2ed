#pragma once

// A piece of a test run in a forked child that is denied what the test process has: room on the disk (a
// file-size limit) or root's right to pass every permission check. What the child's body returns comes
// back through a pipe.

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>

namespace tamselgp::testing {

struct ChildLimits {
  /// The largest file the child may write, in bytes (RLIMIT_FSIZE). SIGXFSZ is ignored, so a write past it
  /// fails with EFBIG ("File too large") after taking what fits, as a write to a full disk does.
  std::optional<rlim_t> fileSizeLimit;
  /// A child of root runs as "nobody" (65534), so that a read-only folder or file refuses it.
  bool asNobody{false};
};

/// Runs `body` in a forked child with the limits and returns what it returned; nothing when the child
/// could not be started, could not take the limits or did not end normally.
inline std::optional<std::string> RunInChild(const ChildLimits& limits, const std::function<std::string()>& body) {
  int pipe[2];
  if (::pipe(pipe) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(pipe[0]);
    bool limited = true;
    if (limits.fileSizeLimit) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*limits.fileSizeLimit, *limits.fileSizeLimit};
      limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    if (limited && limits.asNobody && ::geteuid() == 0) {
      limited = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
    }
    if (!limited) ::_exit(2);
    const std::string text = body();
    const bool sent = ::write(pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 3);
  }
  ::close(pipe[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(pipe[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace tamselgp::testing
