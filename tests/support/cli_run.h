#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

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

/// The path's name as UTF-8 text (path::string() takes the ANSI code page on Windows, and throws on a
/// character it lacks).
inline std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return {name.begin(), name.end()};
}

/// The text quoted for the shell, as UTF-8: in single quotes for a POSIX shell, in double quotes for cmd.exe
/// on Windows (paths here hold neither).
inline std::string ShellQuoted(const std::filesystem::path& path) {
#ifdef _WIN32
  return "\"" + Utf8Name(path) + "\"";
#else
  return "'" + Utf8Name(path) + "'";
#endif
}

/// The text with each CR LF made LF.
inline std::string WithoutCarriageReturns(std::string text) {
  std::string::size_type at = 0;
  while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
  return text;
}

/// Runs a command (UTF-8 text) through the shell and collects its exit status and both outputs. Standard
/// output goes to `stdoutTo` when given (`out` then stays empty).
inline CliRun RunCommand(const std::string& command, const std::filesystem::path& stdoutTo = {}) {
  const TempDir dir;
  const auto out = stdoutTo.empty() ? dir.path() / "out.txt" : stdoutTo;
  const auto err = dir.path() / "err.txt";
  const std::string line = command + " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
  CliRun run;
#ifdef _WIN32
  // _wsystem runs "cmd.exe /c LINE", which strips the first and the last quote of a line that begins
  // with one: the extra pair keeps the program's own quotes. The status is the program's exit code. The
  // line goes wide: the narrow std::system would take it in the ANSI code page, and a non-ASCII name in
  // it would reach the program as question marks. (The UTF-8 line becomes wide text through a path.)
  const std::string quotedLine = "\"" + line + "\"";
  const std::wstring wideLine = std::filesystem::path(std::u8string(quotedLine.begin(), quotedLine.end())).wstring();
  run.exitCode = _wsystem(wideLine.c_str());
#else
  const int status = std::system(line.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  if (stdoutTo.empty()) run.out = ReadFile(out);
  run.err = ReadFile(err);
#ifdef _WIN32
  // The programs write their standard streams in text mode, each line ended by CR LF on Windows.
  run.out = WithoutCarriageReturns(run.out);
  run.err = WithoutCarriageReturns(run.err);
#endif
  return run;
}

/// One of our programs (from TAMSELGP_BIN_DIR, set by ctest), quoted for the shell.
inline std::string ProgramCommand(const std::string& program) {
  const char* binDir = std::getenv("TAMSELGP_BIN_DIR");
  EXPECT_NE(binDir, nullptr) << "TAMSELGP_BIN_DIR is not set (run through ctest)";
  return ShellQuoted(std::filesystem::path(binDir == nullptr ? "" : binDir) / program);
}

/// Runs the real tamselgp-cli binary with the arguments.
inline CliRun RunCli(const std::string& arguments, const std::filesystem::path& stdoutTo = {}) {
  return RunCommand(ProgramCommand("tamselgp-cli") + " " + arguments, stdoutTo);
}

}  // namespace tamselgp::testing
