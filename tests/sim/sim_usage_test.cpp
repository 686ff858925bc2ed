// tamselgp-sim's command line: bad usage ends it with exit code 2 before it opens anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_on_pty.h"
#include "support/temp_dir.h"

namespace tamselgp::sim::test {
namespace {

// The name labels the failure messages. The args are appended after the --dir option that every
// case shares.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;  // after --dir DIR
};

TEST(SimUsageTest, BadCommandLinesExitWith2) {
  const UsageCase cases[] = {
      {"no unit count", {}},
      {"a unit count with trailing letters", {"--units", "4x"}},
      {"no units", {"--units", "0"}},
      {"more units than served", {"--units", "33"}},
      {"an option without its value", {"--units", "2", "--seed"}},
      {"a seed that is no number", {"--units", "2", "--seed", "abc"}},
      {"a negative seed", {"--units", "2", "--seed", "-1"}},
      {"an unknown option", {"--units", "2", "--speed", "9"}},
      {"a fault for a unit beyond N", {"--units", "2", "--fault", "3:silent"}},
      {"an unknown fault", {"--units", "2", "--fault", "all:slow"}},
      {"a negative delay", {"--units", "2", "--fault", "1:delay=-1"}},
  };
  // One directory serves all cases, so the check after the loop catches a settings file written by
  // any of them.
  testing::TempDir dir;
  for (const UsageCase& c : cases) {
    std::vector<std::string> args = {"--dir", dir.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Each case gets a fresh child process. Start is false when the process ends before printing
    // "ready: ".
    SimOnPty sim;
    EXPECT_FALSE(sim.Start(args)) << c.name << ": it started serving";
    // After a failed Start, Stop still sends SIGTERM, reaps the exited child and returns its exit
    // code. If TAMSELGP_BIN_DIR is unset, nothing was started and Stop returns -1, so this
    // expectation fails.
    EXPECT_EQ(sim.Stop(), 2) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ConfigKvd.ini")) << "no settings file for a bad command line";
}

}  // namespace
}  // namespace tamselgp::sim::test
