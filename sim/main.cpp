// tamselgp-sim: N simulated programmer units on pseudo-terminals, with a connection settings file for the
// station, served until SIGINT or SIGTERM; with --dump, each unit's chip and download are written as files
// when it ends. Exit codes: 0 served and (with --dump) dumped, 1 a set-up or dump failure, 2 bad usage;
// --help and --version print and exit 0.
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/atomic_file.h"
#include "sim/pty_server.h"
#include "sim/unit_behaviour.h"
#include "sim/unit_dump.h"
#include "tamselgp_version.h"

namespace {

using namespace tamselgp;

int stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(stopPipe[1], &byte, 1);
}

constexpr const char* kUsage =
    "Usage: tamselgp-sim --units N [--dir DIR] [--seed S] [--dump DIR] [--fault UNIT:NAME[=VALUE]]...\n"
    "  or:  tamselgp-sim --help | --version\n"
    "  N: 1..32; S: 0..4294967295 (default 1)\n"
    "  faults: boot, wrong-identity, silent, noise, garbage-frame, chunked, bad-check, hangup-after=K,\n"
    "          delay=MS, wire-rate, chips-every=MS, status=OP:CODE, lost-reply=OP, not-blank,\n"
    "          verify-mismatch=main|ext|data, notice-fail, bare-reply=OP, short-reply=OP, duplicate-reply,\n"
    "          flash-time, slow=N (1..1000);\n"
    "          UNIT is 1..N or all\n"
    "  OP: download, download-block, restart, offline, blank-check, erase, program, verify, verify-area,\n"
    "      read, checksums, option-write, option-read, firmware-block, firmware-finish\n";

constexpr std::uint32_t kMaxUnits = 32;

struct Options {
  bool help{false};
  bool version{false};
  int units{0};
  std::filesystem::path dir{"."};
  std::uint32_t seed{1};
  std::vector<std::string> faults;
  std::filesystem::path dump;  // empty: no dump
};

/// The whole text as a decimal number no larger than `max`; nothing for anything else ("4x", "-1", "").
std::optional<std::uint32_t> Decimal(std::string_view text, std::uint32_t max) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

bool ParseOptions(int argc, char* argv[], Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Where an option name stands: what follows an option name is its value, whatever it begins with.
    if (arg == "--help" || arg == "--version") {
      (arg == "--help" ? options.help : options.version) = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--units") {
      const auto units = Decimal(value, kMaxUnits);
      if (!units) return false;
      options.units = static_cast<int>(*units);
    } else if (arg == "--dir") {
      options.dir = value;
    } else if (arg == "--seed") {
      const auto seed = Decimal(value, std::numeric_limits<std::uint32_t>::max());
      if (!seed) return false;
      options.seed = *seed;
    } else if (arg == "--dump") {
      options.dump = value;
    } else if (arg == "--fault") {
      options.faults.emplace_back(value);
    } else {
      return false;
    }
  }
  return options.help || options.version || options.units >= 1;
}

/// The station's connection settings: a free first line, the section, the count and one line per unit.
std::string ConnectionSettings(const std::vector<std::string>& paths) {
  std::string text = "; tamselgp-sim units\n[Connection]\nTOTDEV=" + std::to_string(paths.size()) + "\n";
  for (std::size_t i = 0; i < paths.size(); ++i) text += "DEV" + std::to_string(i + 1) + "=" + paths[i] + "\n";
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.help || options.version) {
    std::fputs(options.help ? kUsage : (std::string("tamselgp-sim ") + tamselgp::kVersion + "\n").c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::vector<sim::UnitBehaviour> behaviours(static_cast<std::size_t>(options.units));
  for (const std::string& fault : options.faults) {
    if (auto error = sim::ApplyUnitFault(fault, behaviours)) {
      std::fprintf(stderr, "tamselgp-sim: %s\n%s", error->c_str(), kUsage);
      return 2;
    }
  }
  sim::PtyServer server;
  if (const std::string error = server.Open(behaviours, options.seed); !error.empty()) {
    std::fprintf(stderr, "tamselgp-sim: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path settings = options.dir / "ConfigKvd.ini";
  if (std::string error; !fileio::WriteFileAtomically(settings, ConnectionSettings(server.Paths()), &error)) {
    std::fprintf(stderr, "tamselgp-sim: %s\n", error.c_str());
    return 1;
  }
  if (pipe(stopPipe) != 0) return 1;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  const std::vector<std::string> paths = server.Paths();
  for (std::size_t i = 0; i < paths.size(); ++i) std::printf("unit %zu: %s\n", i + 1, paths[i].c_str());
  std::printf("ready: %s\n", settings.string().c_str());
  std::fflush(stdout);
  server.Serve(stopPipe[0]);
  if (options.dump.empty()) return 0;
  const std::vector<const sim::SimulatedUnit*> units = server.Units();
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (auto error = sim::DumpUnit(*units[i], static_cast<int>(i + 1), options.dump)) {
      std::fprintf(stderr, "tamselgp-sim: %s\n", error->c_str());
      return 1;
    }
  }
  return 0;
}
