// The long fault soak: the station on ten simulated units in process through a seeded mix of commands and
// faults (sim/soak/fault_soak.h), for a number of steps or minutes, whichever ends first. Prints the
// figures and the process's memory (VmRSS, VmHWM) at intervals, and exits 1 when an invariant broke.
//
//   fault_soak [--steps N] [--seed S] [--minutes M] [--report-every SECONDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "soak/fault_soak.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  long steps{1000000000};
  std::uint32_t seed{1};
  double minutes{10};
  double reportEvery{60};
};

/// VmRSS and VmHWM of this process in KiB, from /proc/self/status (at most 100 short lines are read).
struct Memory {
  long rssKiB{-1};
  long peakKiB{-1};
};

Memory ReadMemory() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  char line[256];
  for (int i = 0; i < 100 && status.getline(line, sizeof line); ++i) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) memory.rssKiB = std::atol(line + 6);
    if (std::strncmp(line, "VmHWM:", 6) == 0) memory.peakKiB = std::atol(line + 6);
  }
  return memory;
}

bool ParseOptions(int argc, char* argv[], Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    char* end = nullptr;
    if (arg == "--steps") {
      options.steps = std::strtol(value, &end, 10);
    } else if (arg == "--seed") {
      options.seed = static_cast<std::uint32_t>(std::strtoul(value, &end, 10));
    } else if (arg == "--minutes") {
      options.minutes = std::strtod(value, &end);
    } else if (arg == "--report-every") {
      options.reportEvery = std::strtod(value, &end);
    } else {
      return false;
    }
    if (end == value || *end != '\0') return false;
  }
  return options.steps > 0 && options.minutes > 0 && options.reportEvery > 0;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void Sample(const tamselgp::soak::SoakFigures& figures, double seconds) {
  const Memory memory = ReadMemory();
  std::printf("%8.1f s: step %ld, operations %ld, violations %ld, VmRSS %ld KiB, VmHWM %ld KiB, pane %zu lines\n",
              seconds, figures.steps, figures.operations, figures.violations, memory.rssKiB, memory.peakKiB,
              figures.mostPaneLines);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs("usage: fault_soak [--steps N] [--seed S] [--minutes M] [--report-every SECONDS]\n", stderr);
    return 2;
  }
  std::printf("fault soak: seed %u, at most %ld steps, at most %.1f minutes\n", options.seed, options.steps,
              options.minutes);
  tamselgp::soak::SoakOptions soakOptions;
  soakOptions.seed = options.seed;
  soakOptions.steps = options.steps;
  const auto start = Clock::now();
  tamselgp::soak::FaultSoak soak(soakOptions);
  Sample(soak.Figures(), Seconds(start));
  double nextReport = options.reportEvery;
  while (soak.Figures().steps < options.steps && Seconds(start) < options.minutes * 60) {
    soak.Step();
    if (Seconds(start) >= nextReport) {
      Sample(soak.Figures(), Seconds(start));
      nextReport += options.reportEvery;
    }
  }
  const double seconds = Seconds(start);
  Sample(soak.Figures(), seconds);
  std::printf("%.1f s, %.0f operations a second\n%s", seconds, double(soak.Figures().operations) / seconds,
              tamselgp::soak::FormatFigures(soak.Figures()).c_str());
  if (soak.Figures().violations != 0) std::printf("FAILED: seed %u\n", options.seed);
  return soak.Figures().violations == 0 ? 0 : 1;
}
