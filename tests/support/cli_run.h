#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace tamselgp::testing {

struct CliRun {
  int exitCode{-1};
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Runs a command through the shell and collects its exit status and both outputs.
inline CliRun RunCommand(const std::string& command) {
  const TempDir dir;
  const auto out = dir.path() / "out.txt";
  const auto err = dir.path() / "err.txt";
  const std::string line = command + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(line.c_str());
  CliRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

/// Runs the real tamselgp-cli binary (from TAMSELGP_BIN_DIR, set by ctest) with the arguments.
inline CliRun RunCli(const std::string& arguments) {
  const char* binDir = std::getenv("TAMSELGP_BIN_DIR");
  EXPECT_NE(binDir, nullptr) << "TAMSELGP_BIN_DIR is not set (run through ctest)";
  if (binDir == nullptr) return {};
  return RunCommand("'" + std::string(binDir) + "/tamselgp-cli' " + arguments);
}

}  // namespace tamselgp::testing
